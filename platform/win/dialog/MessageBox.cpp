// WinMessageBox: an application-modal dialog built from the text, with the
// buttons and the icon that the style asks for. Each box is recorded in the
// event log (win/Events.h) while it is up and with its result once closed,
// so the driver and the tests can read and answer it.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../frame/HelpLink.h"
#include "pmgpi.h"
#include "../Errors.h"
#include "win/Events.h"
#include "Dialog.h"
#include "DialogUnits.h"
#include "MessageBox.h"

namespace pm::win {

namespace {

struct BoxButton {
    const char* text;
    USHORT id;  // MBID_*
};

// The button sets of the MB_* styles, in order, each closed by a zero row.
const BoxButton kOk[] = {{"~OK", MBID_OK}, {nullptr, 0}};
const BoxButton kOkCancel[] = {{"~OK", MBID_OK}, {"Cancel", MBID_CANCEL}, {nullptr, 0}};
const BoxButton kRetryCancel[] = {{"~Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}, {nullptr, 0}};
const BoxButton kAbortRetryIgnore[] = {
    {"~Abort", MBID_ABORT}, {"~Retry", MBID_RETRY}, {"~Ignore", MBID_IGNORE}, {nullptr, 0}};
const BoxButton kYesNo[] = {{"~Yes", MBID_YES}, {"~No", MBID_NO}, {nullptr, 0}};
const BoxButton kYesNoCancel[] = {{"~Yes", MBID_YES}, {"~No", MBID_NO}, {"Cancel", MBID_CANCEL}, {nullptr, 0}};
const BoxButton kCancel[] = {{"Cancel", MBID_CANCEL}, {nullptr, 0}};
const BoxButton kEnter[] = {{"~Enter", MBID_ENTER}, {nullptr, 0}};
const BoxButton kEnterCancel[] = {{"~Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}, {nullptr, 0}};

const BoxButton* ButtonSet(ULONG style) {
    switch (style & 0x000F) {
    case MB_OK: return kOk;
    case MB_OKCANCEL: return kOkCancel;
    case MB_RETRYCANCEL: return kRetryCancel;
    case MB_ABORTRETRYIGNORE: return kAbortRetryIgnore;
    case MB_YESNO: return kYesNo;
    case MB_YESNOCANCEL: return kYesNoCancel;
    case MB_CANCEL: return kCancel;
    case MB_ENTER: return kEnter;
    case MB_ENTERCANCEL: return kEnterCancel;
    default: return nullptr;
    }
}

// The icon is drawn as a mark in a square beside the text.
const char* IconMark(ULONG style) {
    switch (style & 0x00F0) {
    case MB_ICONQUESTION: return "?";
    case MB_ICONEXCLAMATION: return "!";
    case MB_ICONASTERISK: return "i";
    case MB_ICONHAND: return "X";
    default: return nullptr;
    }
}

constexpr size_t kMaxColumns = 60;  // characters per line before wrapping

constexpr char kIconClass[] = "PMMessageBoxIcon";

// Widths of text in the dialog font of a presentation space of the desktop,
// as the box's static draws it; without one every character is an average one.
TextWidthFn DialogTextWidth(HPS hps, LONG cxAverage) {
    return [hps, cxAverage](std::string_view s) -> long {
        POINTL aptl[TXTBOX_COUNT]{};
        if (hps && GpiQueryTextBox(hps, LONG(s.size()), s.data(), TXTBOX_COUNT, aptl))
            return long(aptl[TXTBOX_TOPRIGHT].x);
        return long(s.size()) * cxAverage;
    };
}

// The box's icon: a round sign in the colour of its kind, its mark inside.
MRESULT EXPENTRY IconWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    WinFillRect(hps, &rcl, SYSCLR_DIALOGBACKGROUND);
    char mark[2] = "";
    WinQueryWindowText(hwnd, sizeof mark, mark);
    LONG clrSign = CLR_BLUE, clrMark = CLR_WHITE;
    if (mark[0] == '!') {
        clrSign = CLR_YELLOW;
        clrMark = CLR_BLACK;
    }
    if (mark[0] == 'X') clrSign = CLR_RED;
    const LONG d = std::min(rcl.xRight, rcl.yTop) - 2;
    POINTL ptl{1, 1};
    GpiMove(hps, &ptl);
    ptl = {d, d};
    GpiSetColor(hps, clrSign);
    GpiBox(hps, DRO_FILL, &ptl, d, d);
    GpiSetColor(hps, CLR_DARKGRAY);
    GpiBox(hps, DRO_OUTLINE, &ptl, d, d);
    RECTL rclMark{1, 1, d + 1, d + 1};
    WinDrawText(hps, 1, mark, &rclMark, clrMark, clrSign, DT_CENTER | DT_VCENTER);
    WinEndPaint(hps);
    return nullptr;
}

struct BoxInfo {
    HWND hwndOwner;
    ULONG idWindow;
    USHORT idEscape;  // what Esc answers: Cancel, or the only button; 0 for none
};

// The boxes that are up (nested boxes each have their own row). Kept here
// and not in window words: the frame's words are not the box's to use.
std::map<HWND, BoxInfo> g_boxes;

MRESULT EXPENTRY MessageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto it = g_boxes.find(hwnd);
    if (it == g_boxes.end()) return WinDefDlgProc(hwnd, msg, mp1, mp2);
    const BoxInfo* info = &it->second;
    switch (msg) {
    case WM_COMMAND: {
        USHORT id = SHORT1FROMMP(mp1);
        if (id == MBID_HELP) {
            SendMessageBoxHelp(info->hwndOwner, info->idWindow);
            return nullptr;
        }
        // Esc and closing arrive as DID_CANCEL, which only a box with a
        // Cancel button (or a single button) answers.
        if (id == DID_CANCEL && CMDSRC_PUSHBUTTON != SHORT1FROMMP(mp2)) id = info->idEscape;
        if (id) WinDismissDlg(hwnd, id);
        return nullptr;
    }
    case WM_HELP: SendMessageBoxHelp(info->hwndOwner, info->idWindow); return nullptr;
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

namespace {

// Where a word too wide for a line is split: after the last path separator
// whose part fits, else after the last character that fits (at least one).
size_t SplitPoint(std::string_view word, long maxWidth, const TextWidthFn& width) {
    size_t fits = 1;
    while (fits < word.size() && width(word.substr(0, fits + 1)) <= maxWidth) ++fits;
    const size_t sep = word.substr(0, fits).find_last_of("\\/");
    return sep != std::string_view::npos && sep + 1 < fits ? sep + 1 : fits;
}

void WrapParagraph(std::string_view para, long maxWidth, const TextWidthFn& width, std::vector<std::string>& lines) {
    std::string line;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    // The blanks between two words on one line are kept as the text has
    // them; only where a line breaks are they dropped.
    size_t i = 0;
    std::string_view gap;
    while (i < para.size()) {
        const size_t end = std::min(para.find(' ', i), para.size());
        std::string_view word = para.substr(i, end - i);
        const std::string joined = line.empty() ? std::string(word) : line + std::string(gap) + std::string(word);
        if (width(joined) <= maxWidth) {
            line = joined;
        } else {
            if (!line.empty()) flush();
            while (width(word) > maxWidth) {
                const size_t cut = SplitPoint(word, maxWidth, width);
                lines.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
            line = std::string(word);
        }
        i = end;
        while (i < para.size() && para[i] == ' ') ++i;
        gap = para.substr(end, i - end);
    }
    flush();
}

}  // namespace

std::vector<std::string> WrapMessageText(std::string_view text, long maxWidth, const TextWidthFn& width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        WrapParagraph(para, maxWidth, width, lines);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::vector<std::string> WrapMessageText(std::string_view text, size_t columns) {
    return WrapMessageText(text, long(columns), [](std::string_view s) { return long(s.size()); });
}

}  // namespace pm::win

using namespace pm::win;

PMAPI ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                                   ULONG flStyle) {
    const BoxButton* set = ButtonSet(flStyle);
    if (!set) {
        SetError(PMERR_INVALID_FLAG);
        return MBID_ERROR;
    }
    DialogFont font = QueryDialogFont();
    if (font.cxChar <= 0 || font.cyChar <= 0) return MBID_ERROR;
    const std::string text = pszText ? pszText : "";
    const std::string caption = pszCaption ? pszCaption : "Error";

    std::vector<BoxButton> buttons;
    for (const BoxButton* b = set; b->text; ++b) buttons.push_back(*b);
    if (flStyle & MB_HELP) buttons.push_back({"Help", MBID_HELP});
    size_t def = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
    if (def >= buttons.size()) def = 0;

    // Layout in pels: margins of one character, the icon square, the text
    // block, and a row of equal buttons under it. The box is as wide as its
    // widest line, its button row and its caption need, within the screen;
    // the text wraps at that width and is measured in the font it is drawn in.
    const LONG cx = font.cxChar, cy = font.cyChar;
    const LONG margin = cx;
    const LONG iconSize = IconMark(flStyle) ? 2 * cy : 0;
    const LONG iconW = iconSize + (iconSize ? margin : 0);
    const LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    const LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    const LONG screenW = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG screenH = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const LONG chromeW = 2 * margin + 2 * border;
    const HPS hpsMeasure = WinGetPS(HWND_DESKTOP);
    const TextWidthFn width = DialogTextWidth(hpsMeasure, cx);
    const LONG maxTextW = std::max(cx, std::min(LONG(kMaxColumns) * cx, screenW - chromeW - iconW));
    std::vector<std::string> lines = WrapMessageText(text, maxTextW, width);
    // A text taller than the screen shows the lines that fit.
    const LONG buttonW = 10 * cx, buttonH = cy * 3 / 2, gap = cx;
    const LONG fixedH = buttonH + 3 * margin + 2 * border + title;
    const size_t maxLines = size_t(std::max<LONG>(1, (screenH - fixedH) / cy));
    if (lines.size() > maxLines) lines.resize(maxLines);
    std::string wrapped;
    LONG textW = 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        wrapped += (i ? "\n" : "") + lines[i];
        textW = std::max(textW, LONG(width(lines[i])));
    }
    const LONG textH = LONG(lines.size()) * cy;
    const LONG rowW = LONG(buttons.size()) * buttonW + LONG(buttons.size() - 1) * gap;
    // The title bar draws its text inset by two pels on each side, beside
    // the system menu button of a moveable box.
    const LONG captionW = LONG(width(caption)) + 4 + 2 * cx + ((flStyle & MB_MOVEABLE) ? title : 0);
    const LONG innerW = std::max({iconW + textW, rowW, captionW - 2 * margin});
    const LONG frameW = std::min(innerW + chromeW, screenW);
    const LONG bodyH = std::max(iconSize, textH);
    const LONG frameH = std::min(bodyH + fixedH, screenH);
    if (hpsMeasure) WinReleasePS(hpsMeasure);

    FRAMECDATA fcd{};
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = FCF_TITLEBAR | FCF_DLGBORDER | ((flStyle & MB_MOVEABLE) ? FCF_SYSMENU : 0);
    HWND parent = hwndParent ? hwndParent : HWND_DESKTOP;
    HWND hwnd = WinCreateWindow(parent, WC_FRAME, caption.c_str(), WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
                                (screenW - frameW) / 2, (screenH - frameH) / 2, frameW, frameH, hwndOwner, HWND_TOP,
                                idWindow, &fcd, nullptr);
    if (!hwnd) return MBID_ERROR;

    const LONG left = border + margin, bottom = border + margin;
    const LONG bodyY = bottom + buttonH + margin;
    if (const char* mark = IconMark(flStyle)) {
        WinRegisterClass(WinQueryAnchorBlock(hwnd), kIconClass, IconWndProc, 0, 0);
        WinCreateWindow(hwnd, kIconClass, mark, WS_VISIBLE, left, bodyY + bodyH - iconSize, iconSize, iconSize, hwnd,
                        HWND_BOTTOM, 0xFFFF, nullptr, nullptr);
    }
    WinCreateWindow(hwnd, WC_STATIC, wrapped.c_str(), WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK,
                    left + iconSize + (iconSize ? margin : 0), bodyY + bodyH - textH, textW, textH, hwnd, HWND_BOTTOM,
                    0xFFFF, nullptr, nullptr);
    LONG x = border + margin + (frameW - chromeW - rowW) / 2;
    HWND hwndDefault = NULLHANDLE;
    for (size_t i = 0; i < buttons.size(); ++i) {
        ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == def ? BS_DEFAULT : 0) |
                      (buttons[i].id == MBID_HELP ? BS_HELP | BS_NOPOINTERFOCUS : 0) | (i == 0 ? WS_GROUP : 0);
        HWND b = WinCreateWindow(hwnd, WC_BUTTON, buttons[i].text, style, x, bottom, buttonW, buttonH, hwnd,
                                 HWND_BOTTOM, buttons[i].id, nullptr, nullptr);
        if (i == def) hwndDefault = b;
        x += buttonW + gap;
    }

    BoxInfo info{hwndOwner, idWindow, 0};
    for (const auto& b : buttons)
        if (b.id == MBID_CANCEL) info.idEscape = MBID_CANCEL;
    if (!info.idEscape && buttons.size() - ((flStyle & MB_HELP) ? 1 : 0) == 1) info.idEscape = buttons[0].id;
    g_boxes[hwnd] = info;

    auto st = std::make_shared<DialogState>();
    st->pfnFrame = WinSubclassWindow(hwnd, MessageBoxProc);
    st->hwndFocus = hwndDefault;
    AddDialog(hwnd, st);

    MessageBoxRecord rec;
    rec.text = text;
    rec.caption = pszCaption ? pszCaption : "";
    rec.idWindow = idWindow;
    rec.flStyle = flStyle;
    rec.hwndBox = hwnd;
    size_t index = RecordMessageBoxShown(rec);

    ULONG result = RunModal(hwnd);
    if (result == DID_ERROR) result = MBID_ERROR;
    RecordMessageBoxClosed(index, result);
    g_boxes.erase(hwnd);
    WinDestroyWindow(hwnd);
    return result;
}
