// The PM names a resource script may use without defining them: the styles,
// flags and ids of pmwin.h, by their own values.
#include "Symbols.h"

#include <iterator>

#include "pmwin.h"
#include "res/Resources.h"

namespace pmrc {

namespace {

// The # operator takes the argument as spelled, before macro expansion, while the second use
// expands to the value. The table therefore holds the script's spelling next to the number the C++
// compiler sees, and the two cannot drift apart. This holds while the name is passed in directly;
// a wrapper macro would expand it first and turn the text into the value's spelling. The trailing
// comma belongs to the macro because entries are listed with no separator, and a comma typed
// between two entries would be a syntax error. A name the headers do not define stops the build.
#define PMRC_SYMBOL(name) {#name, int64_t(name)},
// For window class names, which are taken through uintptr_t so that a pointer-typed constant can
// become a number. The cut to uint32_t keeps the low 32 bits and makes the widening to int64_t
// unsigned: a pointer holding 0xFFFF0003 gives 4294901763, and the same constant sign-extended to
// 0xFFFFFFFFFFFF0003 gives that number too. Without the cut, the second form would come out
// negative on a 64-bit build. An entry made here has the same shape as one from PMRC_SYMBOL, so
// lookups do not tell them apart.
#define PMRC_CLASS(name) {#name, int64_t(uint32_t(uintptr_t(name)))},

// One name and its number. The member order matters, since both macros fill the struct by
// position, text first and value second.
struct Symbol {
    // Points at a string literal made by the macros, so it lives as long as the program, is never
    // null and needs no freeing. It ends in a NUL, which the comparison in BuiltinSymbol relies on
    // to find its length.
    const char* name;
    // 64 bits wide so that signed and unsigned 32-bit constants both keep their numeric value. An
    // unsigned 0x80000000 is held as 2147483648 instead of turning negative, and an int of -1
    // stays -1. Code that narrows the value to 32 bits gets the same bit pattern back in both
    // cases.
    int64_t value;
};

// The order of entries has no meaning except for a repeated name, where the first entry wins; a
// new name can go anywhere in the list. Names may share a value, because the search is by text. To
// add one, use PMRC_SYMBOL for an integer constant and PMRC_CLASS for a window class. Casting a
// pointer to an integer is not a constant expression, so where a class name is a pointer the
// language does not promise that the table is filled before static initialisers in other source
// files run. Do not look up names from such an initialiser.
const Symbol kSymbols[] = {
    PMRC_SYMBOL(WS_VISIBLE) PMRC_SYMBOL(WS_DISABLED) PMRC_SYMBOL(WS_CLIPCHILDREN) PMRC_SYMBOL(
        WS_CLIPSIBLINGS) PMRC_SYMBOL(WS_PARENTCLIP) PMRC_SYMBOL(WS_SAVEBITS) PMRC_SYMBOL(WS_SYNCPAINT)
        PMRC_SYMBOL(WS_MINIMIZED) PMRC_SYMBOL(WS_MAXIMIZED) PMRC_SYMBOL(WS_ANIMATE) PMRC_SYMBOL(WS_GROUP) PMRC_SYMBOL(
            WS_TABSTOP) PMRC_SYMBOL(WS_MULTISELECT) PMRC_SYMBOL(FS_ICON) PMRC_SYMBOL(FS_ACCELTABLE)
            PMRC_SYMBOL(FS_SHELLPOSITION) PMRC_SYMBOL(FS_TASKLIST) PMRC_SYMBOL(FS_NOBYTEALIGN) PMRC_SYMBOL(
                FS_NOMOVEWITHOWNER) PMRC_SYMBOL(FS_SYSMODAL) PMRC_SYMBOL(FS_DLGBORDER) PMRC_SYMBOL(FS_BORDER)
                PMRC_SYMBOL(FS_SCREENALIGN) PMRC_SYMBOL(FS_MOUSEALIGN) PMRC_SYMBOL(FS_SIZEBORDER) PMRC_SYMBOL(
                    FCF_TITLEBAR) PMRC_SYMBOL(FCF_SYSMENU) PMRC_SYMBOL(FCF_MENU) PMRC_SYMBOL(FCF_SIZEBORDER)
                    PMRC_SYMBOL(FCF_MINBUTTON) PMRC_SYMBOL(FCF_MAXBUTTON) PMRC_SYMBOL(FCF_MINMAX) PMRC_SYMBOL(
                        FCF_VERTSCROLL) PMRC_SYMBOL(FCF_HORZSCROLL) PMRC_SYMBOL(FCF_DLGBORDER) PMRC_SYMBOL(FCF_BORDER)
                        PMRC_SYMBOL(FCF_SHELLPOSITION) PMRC_SYMBOL(FCF_TASKLIST) PMRC_SYMBOL(FCF_NOBYTEALIGN)
                            PMRC_SYMBOL(FCF_NOMOVEWITHOWNER) PMRC_SYMBOL(FCF_ICON) PMRC_SYMBOL(FCF_ACCELTABLE)
                                PMRC_SYMBOL(FCF_SYSMODAL) PMRC_SYMBOL(SC_SIZE) PMRC_SYMBOL(SC_MOVE)
                                    PMRC_SYMBOL(SC_MINIMIZE) PMRC_SYMBOL(SC_MAXIMIZE) PMRC_SYMBOL(SC_CLOSE) PMRC_SYMBOL(
                                        SC_NEXT) PMRC_SYMBOL(SC_APPMENU) PMRC_SYMBOL(SC_SYSMENU) PMRC_SYMBOL(SC_RESTORE)
                                        PMRC_SYMBOL(
                                            SC_TASKMANAGER) PMRC_SYMBOL(SC_HELPKEYS)
                                            PMRC_SYMBOL(SC_HELPINDEX) PMRC_SYMBOL(SC_HELPEXTENDED) PMRC_SYMBOL(VK_BUTTON1) PMRC_SYMBOL(
                                                VK_BUTTON2) PMRC_SYMBOL(VK_BUTTON3)
                                                PMRC_SYMBOL(VK_BREAK) PMRC_SYMBOL(VK_BACKSPACE) PMRC_SYMBOL(VK_TAB) PMRC_SYMBOL(
                                                    VK_BACKTAB) PMRC_SYMBOL(VK_NEWLINE)
                                                    PMRC_SYMBOL(VK_SHIFT) PMRC_SYMBOL(VK_CTRL) PMRC_SYMBOL(
                                                        VK_ALT) PMRC_SYMBOL(VK_ALTGRAF)
                                                        PMRC_SYMBOL(VK_PAUSE) PMRC_SYMBOL(VK_CAPSLOCK) PMRC_SYMBOL(
                                                            VK_ESC) PMRC_SYMBOL(VK_SPACE)
                                                            PMRC_SYMBOL(VK_PAGEUP) PMRC_SYMBOL(VK_PAGEDOWN) PMRC_SYMBOL(VK_END) PMRC_SYMBOL(
                                                                VK_HOME) PMRC_SYMBOL(VK_LEFT)
                                                                PMRC_SYMBOL(VK_UP) PMRC_SYMBOL(VK_RIGHT) PMRC_SYMBOL(VK_DOWN) PMRC_SYMBOL(VK_PRINTSCRN) PMRC_SYMBOL(
                                                                    VK_INSERT) PMRC_SYMBOL(VK_DELETE) PMRC_SYMBOL(VK_SCRLLOCK) PMRC_SYMBOL(VK_NUMLOCK)
                                                                    PMRC_SYMBOL(VK_ENTER) PMRC_SYMBOL(
                                                                        VK_SYSRQ) PMRC_SYMBOL(VK_F1) PMRC_SYMBOL(VK_F2)
                                                                        PMRC_SYMBOL(VK_F3) PMRC_SYMBOL(VK_F4) PMRC_SYMBOL(
                                                                            VK_F5) PMRC_SYMBOL(VK_F6) PMRC_SYMBOL(VK_F7) PMRC_SYMBOL(VK_F8)
                                                                            PMRC_SYMBOL(VK_F9) PMRC_SYMBOL(VK_F10) PMRC_SYMBOL(VK_F11) PMRC_SYMBOL(VK_F12) PMRC_SYMBOL(
                                                                                VK_MENU) PMRC_SYMBOL(SS_TEXT)
                                                                                PMRC_SYMBOL(
                                                                                    SS_GROUPBOX) PMRC_SYMBOL(SS_ICON)
                                                                                    PMRC_SYMBOL(SS_BITMAP) PMRC_SYMBOL(
                                                                                        SS_FGNDRECT) PMRC_SYMBOL(SS_BKGNDRECT)
                                                                                        PMRC_SYMBOL(SS_FGNDFRAME) PMRC_SYMBOL(SS_BKGNDFRAME) PMRC_SYMBOL(SS_AUTOSIZE) PMRC_SYMBOL(
                                                                                            DT_LEFT) PMRC_SYMBOL(DT_QUERYEXTENT)
                                                                                            PMRC_SYMBOL(DT_UNDERSCORE) PMRC_SYMBOL(DT_STRIKEOUT) PMRC_SYMBOL(
                                                                                                DT_TEXTATTRS) PMRC_SYMBOL(DT_EXTERNALLEADING)
                                                                                                PMRC_SYMBOL(DT_CENTER) PMRC_SYMBOL(
                                                                                                    DT_RIGHT) PMRC_SYMBOL(DT_TOP) PMRC_SYMBOL(DT_VCENTER)
                                                                                                    PMRC_SYMBOL(DT_BOTTOM) PMRC_SYMBOL(DT_HALFTONE) PMRC_SYMBOL(
                                                                                                        DT_MNEMONIC) PMRC_SYMBOL(DT_WORDBREAK)
                                                                                                        PMRC_SYMBOL(DT_ERASERECT) PMRC_SYMBOL(ES_LEFT) PMRC_SYMBOL(ES_CENTER) PMRC_SYMBOL(ES_RIGHT) PMRC_SYMBOL(ES_AUTOSCROLL) PMRC_SYMBOL(ES_MARGIN) PMRC_SYMBOL(ES_AUTOTAB) PMRC_SYMBOL(ES_READONLY) PMRC_SYMBOL(ES_COMMAND) PMRC_SYMBOL(ES_UNREADABLE) PMRC_SYMBOL(LS_MULTIPLESEL) PMRC_SYMBOL(LS_OWNERDRAW) PMRC_SYMBOL(LS_NOADJUSTPOS) PMRC_SYMBOL(LS_HORZSCROLL) PMRC_SYMBOL(LS_EXTENDEDSEL) PMRC_SYMBOL(BS_PUSHBUTTON) PMRC_SYMBOL(BS_CHECKBOX) PMRC_SYMBOL(BS_AUTOCHECKBOX) PMRC_SYMBOL(BS_RADIOBUTTON) PMRC_SYMBOL(BS_AUTORADIOBUTTON) PMRC_SYMBOL(BS_3STATE) PMRC_SYMBOL(BS_AUTO3STATE) PMRC_SYMBOL(BS_USERBUTTON) PMRC_SYMBOL(BS_BITMAP) PMRC_SYMBOL(BS_ICON) PMRC_SYMBOL(BS_HELP) PMRC_SYMBOL(BS_SYSCOMMAND) PMRC_SYMBOL(
                                                                                                            BS_DEFAULT) PMRC_SYMBOL(BS_NOPOINTERFOCUS)
                                                                                                            PMRC_SYMBOL(
                                                                                                                BS_NOBORDER) PMRC_SYMBOL(BS_NOCURSORSELECT)
                                                                                                                PMRC_SYMBOL(MIS_TEXT) PMRC_SYMBOL(MIS_BITMAP) PMRC_SYMBOL(MIS_SEPARATOR) PMRC_SYMBOL(
                                                                                                                    MIS_OWNERDRAW) PMRC_SYMBOL(MIS_SUBMENU) PMRC_SYMBOL(MIS_MULTMENU) PMRC_SYMBOL(MIS_SYSCOMMAND)
                                                                                                                    PMRC_SYMBOL(MIS_HELP) PMRC_SYMBOL(MIS_STATIC) PMRC_SYMBOL(MIS_BREAK) PMRC_SYMBOL(MIA_NODISMISS) PMRC_SYMBOL(MIA_FRAMED) PMRC_SYMBOL(MIA_CHECKED) PMRC_SYMBOL(MIA_DISABLED) PMRC_SYMBOL(MIA_HILITED) PMRC_SYMBOL(DID_OK) PMRC_SYMBOL(DID_CANCEL) PMRC_SYMBOL(DID_ERROR) PMRC_SYMBOL(AF_CHAR) PMRC_SYMBOL(AF_VIRTUALKEY) PMRC_SYMBOL(AF_SCANCODE) PMRC_SYMBOL(AF_SHIFT) PMRC_SYMBOL(AF_CONTROL) PMRC_SYMBOL(AF_ALT) PMRC_SYMBOL(AF_LONEKEY) PMRC_SYMBOL(AF_SYSCOMMAND) PMRC_SYMBOL(AF_HELP) PMRC_CLASS(
                                                                                                                        WC_FRAME) PMRC_CLASS(WC_COMBOBOX) PMRC_CLASS(WC_BUTTON) PMRC_CLASS(WC_MENU) PMRC_CLASS(WC_STATIC) PMRC_CLASS(WC_ENTRYFIELD) PMRC_CLASS(WC_LISTBOX) PMRC_CLASS(WC_SCROLLBAR) PMRC_CLASS(WC_TITLEBAR) PMRC_CLASS(WC_MLE)
                                                                                                                        PMRC_CLASS(WC_SPINBUTTON) PMRC_CLASS(WC_NOTEBOOK) PMRC_SYMBOL(SPBS_ALLCHARACTERS) PMRC_SYMBOL(
                                                                                                                            SPBS_NUMERICONLY) PMRC_SYMBOL(SPBS_READONLY) PMRC_SYMBOL(SPBS_JUSTRIGHT)
                                                                                                                            PMRC_SYMBOL(SPBS_JUSTCENTER) PMRC_SYMBOL(SPBS_SERVANT) PMRC_SYMBOL(
                                                                                                                                SPBS_MASTER) PMRC_SYMBOL(SPBS_NOBORDER)
                                                                                                                                PMRC_SYMBOL(SPBS_PADWITHZEROS) PMRC_SYMBOL(
                                                                                                                                    SPBS_FASTSPIN) PMRC_SYMBOL(RT_POINTER)
                                                                                                                                    PMRC_SYMBOL(RT_BITMAP) PMRC_SYMBOL(
                                                                                                                                        RT_MENU) PMRC_SYMBOL(RT_DIALOG)
                                                                                                                                        PMRC_SYMBOL(
                                                                                                                                            RT_ACCELTABLE)
                                                                                                                                            PMRC_SYMBOL(
                                                                                                                                                RT_HELPTABLE)
                                                                                                                                                PMRC_SYMBOL(
                                                                                                                                                    RT_HELPSUBTABLE)};

}  // namespace

// Looks up one whole name by a linear search through kSymbols. The match is exact and
// case-sensitive: "WS_GROUP" is found, but "ws_group", "WS_" and "WS_GROUP " with a trailing space
// are not. An expression such as "WS_GROUP | WS_TABSTOP" is not taken apart here, so a caller has
// to ask for each name by itself and combine the numbers. The view is read during the call and not
// kept, and the result is a plain copy of the number.
std::optional<int64_t> BuiltinSymbol(std::string_view name) {
    // The entries are in no sorted order, so a binary search would miss names; a failed lookup has
    // to visit the whole table.
    for (const Symbol& s : kSymbols) {
        // This compares characters, not addresses, because name is a string_view and s.name is
        // converted to one. The view may thus be a slice of a larger text with no NUL after it.
        // Lengths must agree as well, so a prefix of an entry does not match.
        if (name == s.name) return s.value;
    }
    // An unknown name, the empty one included, gives an empty optional and not 0, since 0 is a
    // legal value for a constant. Callers should test whether the optional holds a value, not
    // whether the number is non-zero; otherwise a known name whose value is 0 would look
    // undefined.
    return std::nullopt;
}

}  // namespace pmrc
