// The button control (WC_BUTTON): push buttons (default, help, system
// command), check boxes and three-state boxes, radio buttons with their
// groups, as PM's.
#include <string>

#include "../SystemClasses.h"
#include "ButtonGroup.h"
#include "ButtonPaint.h"
#include "ControlSupport.h"

namespace pm::win {

namespace {

using namespace controls;

// One per button window: Create allocates it on WM_CREATE and Destroy frees it on WM_DESTROY. The
// handlers use it without a null test, so they count on running between those two messages.
struct ButtonState {
    std::string text;
    USHORT usCheck = 0;    // 0 unchecked, 1 checked, 2 indeterminate
    bool fHilite = false;  // drawn pressed
    bool fFocus = false;
    bool fTracking = false;  // button 1 went down on us and the pointer is captured
};

ULONG KindOf(HWND hwnd) { return StyleOf(hwnd) & BS_PRIMARYSTYLES; }

bool IsCheckKind(ULONG kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

bool IsRadioKind(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

MRESULT Create(HWND hwnd, MPARAM mp2) {
    auto* st = new ButtonState;
    st->text = TextFromCreate(mp2);
    WinSetWindowPtr(hwnd, kQwpControlState, st);
    return 0;
}

void Destroy(HWND hwnd) {
    delete StateOf<ButtonState>(hwnd);
    WinSetWindowPtr(hwnd, kQwpControlState, nullptr);
}

// Returns the previous state, which is the answer to BM_SETHILITE. It redraws only on a change, so
// the stream of mouse moves during tracking does not repaint the button each time.
bool SetHilite(HWND hwnd, bool fHilite) {
    auto* st = StateOf<ButtonState>(hwnd);
    bool fOld = st->fHilite;
    if (fOld != fHilite) {
        st->fHilite = fHilite;
        Redraw(hwnd);
    }
    return fOld;
}

// Returns the previous check state. Kinds with two states store any value above 1 as 1, so a 2
// sent to a plain check box becomes 1, while a three-state box keeps it. Clearing the rest of a
// radio group comes back here through BM_SETCHECK with 0 for each checked sibling; as the group is
// cleared only for a nonzero check, this goes no deeper.
USHORT SetCheck(HWND hwnd, USHORT usCheck) {
    auto* st = StateOf<ButtonState>(hwnd);
    USHORT usOld = st->usCheck;
    ULONG kind = KindOf(hwnd);
    if (kind != BS_3STATE && kind != BS_AUTO3STATE && usCheck > 1) usCheck = 1;
    st->usCheck = usCheck;
    if (usOld != usCheck) Redraw(hwnd);
    // Checking an auto radio button clears the other auto radio buttons of
    // its group, also when the check comes from BM_SETCHECK (PM does so).
    if (kind == BS_AUTORADIOBUTTON && usCheck) ClearOtherAutoRadios(hwnd);
    return usOld;
}

// A completed click: by the pointer (fPointer) or by the keyboard/BM_CLICK.
void Click(HWND hwnd, bool fPointer) {
    // Push and user buttons post one command message and return without BN_CLICKED. The other
    // kinds update their check state first and then send BN_CLICKED, so an owner that asks for the
    // state in its handler gets the new one.
    auto* st = StateOf<ButtonState>(hwnd);
    ULONG style = StyleOf(hwnd);
    ULONG kind = style & BS_PRIMARYSTYLES;
    HWND hwndOwner = WinQueryWindow(hwnd, QW_OWNER);
    switch (kind) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON: {
        MPARAM mp2 = MPFROM2SHORT(CMDSRC_PUSHBUTTON, fPointer ? TRUE : FALSE);
        // BS_HELP wins over BS_SYSCOMMAND when both are set.
        ULONG msg = (style & BS_HELP) ? WM_HELP : (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
        // Posted, not sent: the mouse or key handler finishes before the owner acts on the
        // command.
        if (hwndOwner) WinPostMsg(hwndOwner, msg, MPFROMSHORT(IdOf(hwnd)), mp2);
        return;
    }
    case BS_AUTOCHECKBOX: SetCheck(hwnd, st->usCheck ? 0 : 1); break;
    // Cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: SetCheck(hwnd, USHORT((st->usCheck + 1) % 3)); break;
    case BS_AUTORADIOBUTTON: SetCheck(hwnd, 1); break;
    default: break;  // plain check boxes and radio buttons leave the state to their owner
    }
    NotifyOwner(hwnd, BN_CLICKED);
}

MRESULT ButtonDown(HWND hwnd) {
    // A disabled button swallows the press: no focus, no capture, and no default processing.
    if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
    auto* st = StateOf<ButtonState>(hwnd);
    if (!(StyleOf(hwnd) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
    st->fTracking = true;
    WinSetCapture(HWND_DESKTOP, hwnd);
    SetHilite(hwnd, true);
    return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto* st = StateOf<ButtonState>(hwnd);
    if (!st->fTracking) return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    // During capture the pointer may be left of or below the button, where coordinates are
    // negative. The SHORT casts restore the sign: -5 arrives as 65531 and would otherwise be read
    // as far to the right. Leaving the button lifts the pressed look and coming back restores it.
    SetHilite(hwnd, PointIn(rcl, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)));
    return MRFROMLONG(TRUE);
}

MRESULT ButtonUp(HWND hwnd, MPARAM mp1) {
    auto* st = StateOf<ButtonState>(hwnd);
    // A release without a press that started here, such as the one after a double click on a check
    // box, must not count as a click.
    if (!st->fTracking) return MRFROMLONG(TRUE);
    st->fTracking = false;
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    bool fInside = PointIn(rcl, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
    // The pressed look goes before Click runs, so the owner is told when the button is already up.
    // Click comes last, and the state is not touched after it.
    SetHilite(hwnd, false);
    if (fInside) Click(hwnd, true);
    return MRFROMLONG(TRUE);
}

// A double click on an auto check box toggles it once: the first release sends BN_CLICKED, the
// second press sends BN_DBLCLICKED without starting to track, and the second release is then
// ignored by ButtonUp.
MRESULT DoubleClick(HWND hwnd) {
    if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
    ULONG kind = KindOf(hwnd);
    // A push button takes the second click as a new press; the others tell
    // their owner about the double click.
    if (kind == BS_PUSHBUTTON || kind == BS_USERBUTTON) return ButtonDown(hwnd);
    NotifyOwner(hwnd, BN_DBLCLICKED);
    return MRFROMLONG(TRUE);
}

MRESULT Char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT fs = CHARMSG_FS(mp1);
    // The space bar may arrive as a virtual key or as a plain character; either form counts.
    bool fSpace = ((fs & KC_VIRTUALKEY) && CHARMSG_VKEY(mp2) == VK_SPACE) ||
                  (!(fs & KC_VIRTUALKEY) && (fs & KC_CHAR) && CHARMSG_CHR(mp2) == ' ');
    if (!fSpace || (fs & (KC_CTRL | KC_ALT)) || !WinIsWindowEnabled(hwnd))
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    auto* st = StateOf<ButtonState>(hwnd);
    if (!(fs & KC_KEYUP)) {
        // Auto-repeat sets KC_PREVDOWN, so only the first key-down presses the button.
        if (!(fs & KC_PREVDOWN)) SetHilite(hwnd, true);
    } else if (st->fHilite && !st->fTracking) {
        // The click comes on release, and only if the button is still highlighted and the pointer
        // is not holding it; a pointer press is finished by ButtonUp.
        SetHilite(hwnd, false);
        Click(hwnd, false);
    }
    return MRFROMLONG(TRUE);
}

MRESULT FocusChange(HWND hwnd, MPARAM mp2) {
    auto* st = StateOf<ButtonState>(hwnd);
    st->fFocus = SHORT1FROMMP(mp2) != 0;
    // Losing the focus while space is held cancels the press, so the later key-up makes no click.
    // A pointer press is kept, since its capture still decides the outcome. The field is set
    // directly because the redraw below happens in either case.
    if (!st->fFocus && st->fHilite && !st->fTracking) st->fHilite = false;
    Redraw(hwnd);
    return 0;
}

// The radio bit matters beyond the dialog code: IsRadio in ButtonGroup.cpp sends this message to
// recognise radio buttons.
MRESULT QueryDlgCode(HWND hwnd) {
    ULONG style = StyleOf(hwnd);
    ULONG kind = style & BS_PRIMARYSTYLES;
    ULONG code = DLGC_BUTTON;
    if (IsRadioKind(kind))
        code |= DLGC_RADIOBUTTON;
    else if (IsCheckKind(kind))
        code |= DLGC_CHECKBOX;
    else {
        code |= DLGC_PUSHBUTTON;
        if (style & BS_DEFAULT) code |= DLGC_DEFAULT;
    }
    return MRFROMLONG(code);
}

MRESULT SetDefault(HWND hwnd, MPARAM mp1) {
    bool fDefault = SHORT1FROMMP(mp1) != 0;
    // The last argument is the mask, so only BS_DEFAULT changes and the other style bits stay.
    WinSetWindowBits(hwnd, QWL_STYLE, fDefault ? BS_DEFAULT : 0, BS_DEFAULT);
    Redraw(hwnd);
    return MRFROMLONG(TRUE);
}

// Answers FALSE, without a redraw, when the parameters carry no text.
MRESULT SetParams(HWND hwnd, MPARAM mp1) {
    auto* st = StateOf<ButtonState>(hwnd);
    if (!TakeTextParams(static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1)), &st->text)) return MRFROMLONG(FALSE);
    Redraw(hwnd);
    return MRFROMLONG(TRUE);
}

void Paint(HWND hwnd) {
    RECTL rclPaint{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
    if (!hps) return;
    const ButtonState& st = *StateOf<ButtonState>(hwnd);
    // The look is gathered afresh from the style, the enabled state and ButtonState at every
    // paint. A change to any of them therefore shows only after an invalidation, which is why
    // WM_ENABLE and SetDefault call Redraw.
    ButtonLook look;
    look.kind = KindOf(hwnd);
    look.fDefault = (StyleOf(hwnd) & BS_DEFAULT) != 0;
    look.fNoBorder = (StyleOf(hwnd) & BS_NOBORDER) != 0;
    look.fHilite = st.fHilite;
    look.fFocus = st.fFocus;
    look.fEnabled = WinIsWindowEnabled(hwnd) != 0;
    look.usCheck = st.usCheck;
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    PaintButton(hps, rcl, look, st.text);
    WinEndPaint(hps);
}

}  // namespace

MRESULT EXPENTRY ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return Create(hwnd, mp2);
    case WM_DESTROY: Destroy(hwnd); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_BUTTON1DOWN: return ButtonDown(hwnd);
    case WM_BUTTON1UP: return ButtonUp(hwnd, mp1);
    case WM_BUTTON1DBLCLK: return DoubleClick(hwnd);
    case WM_MOUSEMOVE: return MouseMove(hwnd, mp1, mp2);
    case WM_CHAR: return Char(hwnd, mp1, mp2);
    case WM_SETFOCUS: return FocusChange(hwnd, mp2);
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_QUERYDLGCODE: return QueryDlgCode(hwnd);
    case WM_MATCHMNEMONIC: return MRFROMLONG(MatchesMnemonic(StateOf<ButtonState>(hwnd)->text, mp1) ? TRUE : FALSE);
    case WM_SETWINDOWPARAMS: return SetParams(hwnd, mp1);
    case WM_QUERYWINDOWPARAMS:
        AnswerTextParams(StateOf<ButtonState>(hwnd)->text, static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case BM_CLICK: Click(hwnd, false); return 0;
    case BM_SETCHECK: return MRFROMSHORT(SetCheck(hwnd, SHORT1FROMMP(mp1)));
    case BM_QUERYCHECK: return MRFROMSHORT(StateOf<ButtonState>(hwnd)->usCheck);
    // With nothing checked, -1 becomes 0xFFFF in the USHORT reply.
    case BM_QUERYCHECKINDEX: return MRFROMSHORT(USHORT(CheckedIndexInGroup(hwnd)));
    case BM_SETHILITE: return MRFROMLONG(SetHilite(hwnd, SHORT1FROMMP(mp1) != 0) ? TRUE : FALSE);
    case BM_QUERYHILITE: return MRFROMLONG(StateOf<ButtonState>(hwnd)->fHilite ? TRUE : FALSE);
    case BM_SETDEFAULT: return SetDefault(hwnd, mp1);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
