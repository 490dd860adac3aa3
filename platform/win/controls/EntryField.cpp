// The entry field (WC_ENTRYFIELD): one line of text with a limit, a caret
// and a selection, insert and overwrite mode, an optional margin and
// horizontal scrolling that keeps the caret in view. Keys it does not use
// (Enter, Tab, Esc, up and down, function keys) and every key release go to
// the default window procedure, so they reach the owner.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../SystemClasses.h"
#include "ControlSupport.h"
#include "EditBuffer.h"

namespace pm::win {

namespace {

using namespace controls;

// Allocated by Create, freed by Destroy, and reached in between through the control's window word.
struct EntryState {
    EditBuffer buf;
    size_t firstChar = 0;   // first character shown at the left edge
    bool fChanged = false;  // text changed since the last EM_QUERYCHANGED
    bool fFocus = false;
    bool fReadOnly = false;
    bool fTracking = false;  // button 1 is selecting with the pointer captured
};

std::string Shown(HWND hwnd, const EntryState& st) {
    // One asterisk for each character, so positions in the buffer are also valid in the shown
    // string.
    if (StyleOf(hwnd) & ES_UNREADABLE) return std::string(st.buf.Text().size(), '*');
    return st.buf.Text();
}

// Where the text goes: the window less its margin.
RECTL TextArea(HWND hwnd, const FontSize& fs) {
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    // With an average character width of 8 the text area loses 5 pels at the left and right and 2
    // at the top and bottom.
    if (StyleOf(hwnd) & ES_MARGIN) rcl = Inflate(rcl, -(1 + fs.cxAve / 2), -2);
    return rcl;
}

void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// With ES_AUTOSCROLL, scrolls so that the caret is in view.
void ScrollToCaret(HWND hwnd, EntryState& st) {
    size_t caret = st.buf.Caret();
    size_t old = st.firstChar;
    // A shorter text can leave firstChar past its end; this is put right with or without
    // ES_AUTOSCROLL.
    if (st.firstChar > st.buf.Text().size()) st.firstChar = st.buf.Text().size();
    if (StyleOf(hwnd) & ES_AUTOSCROLL) {
        if (caret < st.firstChar) st.firstChar = caret;
        TextMeasure m(hwnd);
        RECTL rcl = TextArea(hwnd, m.Font());
        // One pel is kept free for the caret bar after the last character.
        LONG cx = rcl.xRight - rcl.xLeft - 1;
        std::string shown = Shown(hwnd, st);
        // Drops characters at the left until the part before the caret fits. With 8 pels a
        // character, cx 79 and the caret at 12, firstChar goes from 0 to 3, since 9 characters
        // take 72 pels and 10 take 80. It stops at the caret at the latest, even in a very narrow
        // field.
        while (st.firstChar < caret && m.Width(std::string_view(shown).substr(st.firstChar, caret - st.firstChar)) > cx)
            ++st.firstChar;
    }
    if (st.firstChar != old) NotifyOwner(hwnd, EN_SCROLL);
}

// Turns the result of an edit into redrawing and notifications.
void AfterEdit(HWND hwnd, EntryState& st, EditResult r) {
    // A refused edit left the buffer as it was, so there is nothing to draw or report.
    if (r == EditResult::Unchanged || r == EditResult::Overflow) return;
    // Set before any notification goes out, so an owner that sends EM_QUERYCHANGED from its
    // handler already sees the change.
    if (r == EditResult::Changed) st.fChanged = true;
    ScrollToCaret(hwnd, st);
    Redraw(hwnd);
    if (r == EditResult::Changed) NotifyOwner(hwnd, EN_CHANGE);
}

// Runs an edit that may pass the limit: the owner hears EN_OVERFLOW and may
// raise the limit and answer TRUE, and then the edit is tried once more.
template <class Edit>
void EditWithLimit(HWND hwnd, EntryState& st, Edit edit) {
    EditResult r = edit();
    // The refused edit changed nothing, so the second run starts from the same text and selection.
    // If it overflows again, AfterEdit drops it without a second EN_OVERFLOW.
    if (r == EditResult::Overflow && LONGFROMMR(NotifyOwner(hwnd, EN_OVERFLOW))) r = edit();
    AfterEdit(hwnd, st, r);
}

MRESULT Create(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto* st = new EntryState;
    WinSetWindowPtr(hwnd, kQwpControlState, st);
    st->fReadOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    auto* pcs = static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
    // The control data comes from mp1 when it is given, otherwise from the creation record.
    const auto* pefd = static_cast<const ENTRYFDATA*>(mp1 ? PVOIDFROMMP(mp1) : pcs ? pcs->pCtlData : nullptr);
    // The block's own size must cover the whole structure before its other fields are read.
    bool fData = pefd && pefd->cb >= sizeof(ENTRYFDATA);
    // The order matters: SetText cuts to the limit in force, and SetSel clips to the text and
    // would be undone by a later SetText. The buffer is called directly, so the initial text sends
    // no EN_CHANGE and leaves fChanged false.
    if (fData) st->buf.SetLimit(pefd->cchEditLimit);
    st->buf.SetText(TextFromCreate(mp2));
    if (fData) st->buf.SetSel(pefd->ichMinSel, pefd->ichMaxSel);
    return 0;
}

void Destroy(HWND hwnd) {
    delete StateOf<EntryState>(hwnd);
    WinSetWindowPtr(hwnd, kQwpControlState, nullptr);
}

MRESULT Char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto& st = *StateOf<EntryState>(hwnd);
    USHORT fs = CHARMSG_FS(mp1);
    if (fs & KC_KEYUP) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    bool fShift = (fs & KC_SHIFT) != 0;
    // Shift does not count here, because shifted characters are ordinary typing.
    bool fPlain = !(fs & (KC_CTRL | KC_ALT));
    char ch = 0;
    if (fs & KC_VIRTUALKEY) {
        switch (CHARMSG_VKEY(mp2)) {
        // The movement keys are answered TRUE even when the caret is already at the end, so they
        // do not go on to the owner.
        case VK_LEFT: AfterEdit(hwnd, st, st.buf.Left(fShift)); return MRFROMLONG(TRUE);
        case VK_RIGHT: AfterEdit(hwnd, st, st.buf.Right(fShift)); return MRFROMLONG(TRUE);
        case VK_HOME: AfterEdit(hwnd, st, st.buf.Home(fShift)); return MRFROMLONG(TRUE);
        case VK_END: AfterEdit(hwnd, st, st.buf.End(fShift)); return MRFROMLONG(TRUE);
        case VK_BACKSPACE:
            // A read-only field still uses up the key but leaves the text alone; moving and
            // selecting keep working.
            if (!st.fReadOnly) AfterEdit(hwnd, st, st.buf.Backspace());
            return MRFROMLONG(TRUE);
        case VK_DELETE:
            if (!st.fReadOnly) AfterEdit(hwnd, st, st.buf.Delete());
            return MRFROMLONG(TRUE);
        case VK_INSERT:
            if (!fPlain || fShift) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
            st.buf.ToggleInsertMode();
            // The caret's shape shows the mode, so it has to be drawn again.
            Redraw(hwnd);
            return MRFROMLONG(TRUE);
        case VK_SPACE:
            if (!fPlain) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
            // Goes on to the typing code below, so a space obeys the same read-only and limit
            // rules as other characters.
            ch = ' ';
            break;
        default: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
        }
    } else if ((fs & KC_CHAR) && fPlain && CHARMSG_CHR(mp2) >= 0x20 && CHARMSG_CHR(mp2) < 0x100) {
        ch = char(CHARMSG_CHR(mp2));
    } else {
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    // The edit is passed as a callable because it may have to run twice, once before and once
    // after the owner raises the limit.
    if (!st.fReadOnly) EditWithLimit(hwnd, st, [&] { return st.buf.Type(ch); });
    return MRFROMLONG(TRUE);
}

// The character boundary nearest to x (window coordinates).
size_t PositionAt(HWND hwnd, const EntryState& st, LONG x) {
    TextMeasure m(hwnd);
    RECTL rcl = TextArea(hwnd, m.Font());
    std::string shown = Shown(hwnd, st);
    LONG xText = rcl.xLeft;
    for (size_t i = st.firstChar; i < shown.size(); ++i) {
        LONG cx = m.Width(std::string_view(shown).substr(i, 1));
        // The middle of a character decides the side. For a character 8 pels wide starting at 5, x
        // = 8 gives the boundary before it and x = 9 the one after it. A point left of the text
        // gives firstChar.
        if (x < xText + cx / 2) return i;
        xText += cx;
    }
    return shown.size();
}

MRESULT ButtonDown(HWND hwnd, MPARAM mp1) {
    auto& st = *StateOf<EntryState>(hwnd);
    if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
    WinSetFocus(HWND_DESKTOP, hwnd);
    // Moving without extending puts the anchor here; MouseMove then extends the selection from it.
    AfterEdit(hwnd, st, st.buf.MoveTo(PositionAt(hwnd, st, (SHORT)SHORT1FROMMP(mp1)), false));
    st.fTracking = true;
    WinSetCapture(HWND_DESKTOP, hwnd);
    return MRFROMLONG(TRUE);
}

MRESULT MouseMove(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto& st = *StateOf<EntryState>(hwnd);
    if (!st.fTracking) return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
    // With the pointer captured, x can be negative when it is left of the window, so the 16-bit
    // value must be sign-extended.
    AfterEdit(hwnd, st, st.buf.MoveTo(PositionAt(hwnd, st, (SHORT)SHORT1FROMMP(mp1)), true));
    return MRFROMLONG(TRUE);
}

MRESULT ButtonUp(HWND hwnd) {
    auto& st = *StateOf<EntryState>(hwnd);
    // The capture is given up only if ButtonDown took it.
    if (st.fTracking) {
        st.fTracking = false;
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    }
    return MRFROMLONG(TRUE);
}

MRESULT FocusChange(HWND hwnd, MPARAM mp2) {
    auto& st = *StateOf<EntryState>(hwnd);
    st.fFocus = SHORT1FROMMP(mp2) != 0;
    // The caret and the selection are drawn only while the field has the focus.
    Redraw(hwnd);
    NotifyOwner(hwnd, st.fFocus ? EN_SETFOCUS : EN_KILLFOCUS);
    return 0;
}

MRESULT SetParams(HWND hwnd, MPARAM mp1) {
    auto& st = *StateOf<EntryState>(hwnd);
    std::string text;
    if (!TakeTextParams(static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1)), &text)) return MRFROMLONG(FALSE);
    // Must come before SetText, which cuts to whatever limit is then in force. The owner's answer
    // is not looked at; only the limit counts.
    if (text.size() > st.buf.Limit()) NotifyOwner(hwnd, EN_OVERFLOW);  // the owner may raise the limit
    st.firstChar = 0;
    AfterEdit(hwnd, st, st.buf.SetText(text));
    return MRFROMLONG(TRUE);
}

[[noreturn]] void NoClipboard(const char* what) {
    std::fprintf(stderr, "pm: entry field %s (clipboard) is not implemented\n", what);
    std::abort();
}

MRESULT EntryMessage(HWND hwnd, ULONG msg, MPARAM mp1) {
    auto& st = *StateOf<EntryState>(hwnd);
    switch (msg) {
    case EM_QUERYCHANGED: {
        bool f = st.fChanged;
        // Asking also resets the flag, so a second query with no edit in between answers FALSE.
        st.fChanged = false;
        return MRFROMLONG(f ? TRUE : FALSE);
    }
    case EM_QUERYSEL: return MRFROM2SHORT(st.buf.SelMin(), st.buf.SelMax());
    case EM_SETSEL: AfterEdit(hwnd, st, st.buf.SetSel(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1))); return MRFROMLONG(TRUE);
    case EM_SETTEXTLIMIT: AfterEdit(hwnd, st, st.buf.SetLimit(SHORT1FROMMP(mp1))); return MRFROMLONG(TRUE);
    case EM_CLEAR:
        if (!st.fReadOnly) AfterEdit(hwnd, st, st.buf.Clear());
        return MRFROMLONG(TRUE);
    case EM_QUERYFIRSTCHAR: return MRFROMSHORT(st.firstChar);
    case EM_SETFIRSTCHAR:
        // An index equal to the length is accepted and shows an empty view.
        if (SHORT1FROMMP(mp1) > st.buf.Text().size()) return MRFROMLONG(FALSE);
        st.firstChar = SHORT1FROMMP(mp1);
        Redraw(hwnd);
        return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY: return MRFROMLONG(st.fReadOnly ? TRUE : FALSE);
    case EM_SETREADONLY: {
        bool fOld = st.fReadOnly;
        st.fReadOnly = SHORT1FROMMP(mp1) != 0;
        // Keeps the window's style bit in step with fReadOnly; the mask leaves the other style
        // bits alone.
        WinSetWindowBits(hwnd, QWL_STYLE, st.fReadOnly ? ES_READONLY : 0, ES_READONLY);
        return MRFROMLONG(fOld ? TRUE : FALSE);
    }
    case EM_CUT: NoClipboard("EM_CUT");
    case EM_COPY: NoClipboard("EM_COPY");
    case EM_PASTE: NoClipboard("EM_PASTE");
    default: return 0;
    }
}

void Paint(HWND hwnd) {
    RECTL rclPaint{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
    if (!hps) return;
    const EntryState& st = *StateOf<EntryState>(hwnd);
    ULONG style = StyleOf(hwnd);
    FontSize fs = QueryFontSize(hps);
    RECTL rclWnd{};
    WinQueryWindowRect(hwnd, &rclWnd);
    WinFillRect(hps, &rclWnd, SYSCLR_ENTRYFIELD);
    if (style & ES_MARGIN) {
        DrawFrame(hps, rclWnd, SYSCLR_BUTTONDARK);
        DrawLine(hps, rclWnd.xLeft + 1, rclWnd.yBottom + 1, rclWnd.xRight - 2, rclWnd.yBottom + 1, SYSCLR_BUTTONLIGHT);
    }
    RECTL rcl = TextArea(hwnd, fs);
    std::string shown = Shown(hwnd, st);
    // The start is clipped because substr throws when it lies past the end.
    std::string_view visible =
        std::string_view(shown).substr(st.firstChar < shown.size() ? st.firstChar : shown.size());
    LONG xText = rcl.xLeft;
    LONG cxAll = TextWidth(hps, visible);
    // Centring and right alignment apply only while the whole text fits unscrolled; otherwise it
    // starts at the left edge. A text of 40 pels centred in 100 starts 30 pels in.
    if (st.firstChar == 0 && cxAll < rcl.xRight - rcl.xLeft) {
        if (style & ES_CENTER)
            xText += (rcl.xRight - rcl.xLeft - cxAll) / 2;
        else if (style & ES_RIGHT)
            xText = rcl.xRight - cxAll;
    }
    // Centres the character cell and then goes up by the descender to the baseline, since y grows
    // upwards. An area 24 high with a font of 16 and a descender of 4 puts it 8 above the bottom.
    LONG yBase = rcl.yBottom + (rcl.yTop - rcl.yBottom - fs.cyChar) / 2 + fs.cyDescender;
    LONG clrText = WinIsWindowEnabled(hwnd) ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT;
    LONG x = xText;
    // Already right for a caret at firstChar; the loop moves it on when it passes the character
    // just before the caret.
    LONG xCaret = xText;
    for (size_t i = 0; i < visible.size() && x < rcl.xRight; ++i) {
        size_t index = st.firstChar + i;
        LONG cx = TextWidth(hps, visible.substr(i, 1));
        bool fSel = st.fFocus && index >= st.buf.SelMin() && index < st.buf.SelMax();
        if (fSel) {
            RECTL rclSel{x, rcl.yBottom, x + cx, rcl.yTop};
            WinFillRect(hps, &rclSel, SYSCLR_HILITEBACKGROUND);
        }
        GpiSetColor(hps, fSel ? SYSCLR_HILITEFOREGROUND : clrText);
        POINTL ptl{x, yBase};
        GpiCharStringAt(hps, &ptl, 1, visible.data() + i);
        x += cx;
        if (index + 1 == st.buf.Caret()) xCaret = x;
    }
    // A caret scrolled out at the left has no place in the view and is not drawn.
    if (st.fFocus && st.buf.Caret() >= st.firstChar) {
        // Insert mode shows a bar, overwrite mode a block over one character.
        LONG cxCaret = st.buf.InsertMode() ? 1 : fs.cxAve;
        RECTL rclCaret{xCaret, rcl.yBottom + 1, xCaret + cxCaret, rcl.yTop - 1};
        if (rclCaret.xRight > rcl.xRight) rclCaret.xRight = rcl.xRight;
        WinFillRect(hps, &rclCaret, SYSCLR_WINDOWTEXT);
    }
    WinEndPaint(hps);
}

}  // namespace

// WM_CREATE must come first, because the handlers that use the state record expect it to be in the
// window word.
MRESULT EXPENTRY EntryFieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return Create(hwnd, mp1, mp2);
    case WM_DESTROY: Destroy(hwnd); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_CHAR: return Char(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN: return ButtonDown(hwnd, mp1);
    case WM_BUTTON1UP: return ButtonUp(hwnd);
    case WM_MOUSEMOVE: return MouseMove(hwnd, mp1, mp2);
    case WM_SETFOCUS: return FocusChange(hwnd, mp2);
    // Paint works out the text area and the colours anew each time, so a new size or enabled state
    // needs only a redraw.
    case WM_SIZE:
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_SETWINDOWPARAMS: return SetParams(hwnd, mp1);
    case WM_QUERYWINDOWPARAMS:
        AnswerTextParams(StateOf<EntryState>(hwnd)->buf.Text(), static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case EM_QUERYCHANGED:
    case EM_QUERYSEL:
    case EM_SETSEL:
    case EM_SETTEXTLIMIT:
    case EM_CUT:
    case EM_COPY:
    case EM_CLEAR:
    case EM_PASTE:
    case EM_QUERYFIRSTCHAR:
    case EM_SETFIRSTCHAR:
    case EM_QUERYREADONLY:
    case EM_SETREADONLY: return EntryMessage(hwnd, msg, mp1);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
