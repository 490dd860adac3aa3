// The static control (WC_STATIC): text, group boxes, rectangles and frames,
// icons and bitmaps, and type 0, which draws nothing and leaves its area to
// whoever paints over it.
#include <cstdlib>
#include <string>

#include "../SystemClasses.h"
#include "ControlSupport.h"

namespace pm::win {

namespace {

using namespace controls;

// The static type lives in the low four bits of the style; the DT_* flags of
// SS_TEXT live in the high byte of the low word.
constexpr ULONG kTypeMask = 0x000F;
constexpr ULONG kTextFlagsMask = 0xFF00;

struct StaticState {
    std::string text;
};

ULONG TypeOf(HWND hwnd) { return StyleOf(hwnd) & kTypeMask; }

MRESULT Create(HWND hwnd, MPARAM mp2) {
    auto* st = new StaticState;
    st->text = TextFromCreate(mp2);
    WinSetWindowPtr(hwnd, kQwpControlState, st);
    return 0;
}

void Destroy(HWND hwnd) {
    delete StateOf<StaticState>(hwnd);
    WinSetWindowPtr(hwnd, kQwpControlState, nullptr);
}

// "#123" names a resource by number.
ULONG ResourceIdOf(const std::string& text) {
    if (text.size() < 2 || text[0] != '#') return 0;
    return ULONG(std::strtoul(text.c_str() + 1, nullptr, 10));
}

void PaintText(HWND hwnd, HPS hps, const RECTL& rcl, const StaticState& st) {
    ULONG fl = StyleOf(hwnd) & kTextFlagsMask;
    LONG clrText = WinIsWindowEnabled(hwnd) ? SYSCLR_WINDOWSTATICTEXT : SYSCLR_MENUDISABLEDTEXT;
    if (!WinIsWindowEnabled(hwnd)) fl |= DT_HALFTONE;
    if (!(fl & DT_WORDBREAK)) {
        RECTL rclText = rcl;
        WinDrawText(hps, LONG(st.text.size()), st.text.c_str(), &rclText, clrText, SYSCLR_DIALOGBACKGROUND,
                    fl | DT_ERASERECT);
        return;
    }
    // WinDrawText draws one line a call and says how much it used: a
    // word-wrapped static draws line after line down its rectangle.
    WinFillRect(hps, const_cast<RECTL*>(&rcl), SYSCLR_DIALOGBACKGROUND);
    const LONG cyLine = QueryFontSize(hps).cyChar;
    RECTL rclLine = rcl;
    size_t done = 0;
    while (done < st.text.size() && rclLine.yTop - cyLine >= rcl.yBottom - 1 && cyLine > 0) {
        RECTL rclText = rclLine;
        const LONG used = WinDrawText(hps, LONG(st.text.size() - done), st.text.c_str() + done, &rclText, clrText,
                                      SYSCLR_DIALOGBACKGROUND, (fl & ~(DT_VCENTER | DT_BOTTOM)) | DT_TOP);
        if (used <= 0) break;
        done += size_t(used);
        rclLine.yTop -= cyLine;
    }
}

void PaintGroupBox(HPS hps, const RECTL& rcl, const StaticState& st) {
    WinFillRect(hps, const_cast<RECTL*>(&rcl), SYSCLR_DIALOGBACKGROUND);
    FontSize fs = QueryFontSize(hps);
    // The frame runs through the middle of the caption line.
    RECTL rclFrame = rcl;
    rclFrame.yTop -= fs.cyChar / 2;
    // An etched groove: a grey line with a white one a pel below and right of it.
    DrawFrame(hps, RECTL{rclFrame.xLeft + 1, rclFrame.yBottom, rclFrame.xRight, rclFrame.yTop - 1}, SYSCLR_BUTTONLIGHT);
    DrawFrame(hps, RECTL{rclFrame.xLeft, rclFrame.yBottom + 1, rclFrame.xRight - 1, rclFrame.yTop}, SYSCLR_BUTTONDARK);
    if (st.text.empty()) return;
    std::string shown = StripMnemonic(st.text);
    LONG xText = rcl.xLeft + fs.cxAve;
    RECTL rclText{xText, rcl.yTop - fs.cyChar, xText + TextWidth(hps, shown) + 4, rcl.yTop};
    if (rclText.xRight > rcl.xRight) rclText.xRight = rcl.xRight;
    WinDrawText(hps, LONG(st.text.size()), st.text.c_str(), &rclText, SYSCLR_WINDOWSTATICTEXT, SYSCLR_DIALOGBACKGROUND,
                DT_CENTER | DT_MNEMONIC | DT_ERASERECT);
}

void PaintPicture(HPS hps, const RECTL& rcl, ULONG type, const StaticState& st) {
    ULONG id = ResourceIdOf(st.text);
    if (!id) return;
    if (type == SS_ICON) {
        HPOINTER hptr = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, id);
        if (!hptr) return;
        WinDrawPointer(hps, rcl.xLeft, rcl.yBottom, hptr, DP_NORMAL);
        WinDestroyPointer(hptr);
        return;
    }
    HBITMAP hbm = GpiLoadBitmap(hps, NULLHANDLE, id, 0, 0);
    if (!hbm) return;
    POINTL ptl{rcl.xLeft, rcl.yBottom};
    WinDrawBitmap(hps, hbm, nullptr, &ptl, 0, 0, DBM_NORMAL);
    GpiDeleteBitmap(hbm);
}

void Paint(HWND hwnd) {
    RECTL rclPaint{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
    if (!hps) return;
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    const StaticState& st = *StateOf<StaticState>(hwnd);
    switch (ULONG type = TypeOf(hwnd)) {
    case 0: break;  // draws nothing: the owner paints the area
    case SS_TEXT: PaintText(hwnd, hps, rcl, st); break;
    case SS_GROUPBOX: PaintGroupBox(hps, rcl, st); break;
    case SS_ICON:
    case SS_BITMAP: PaintPicture(hps, rcl, type, st); break;
    case SS_FGNDRECT: WinFillRect(hps, &rcl, SYSCLR_WINDOWFRAME); break;
    case SS_BKGNDRECT: WinFillRect(hps, &rcl, SYSCLR_BACKGROUND); break;
    case SS_FGNDFRAME: DrawFrame(hps, rcl, SYSCLR_WINDOWFRAME); break;
    case SS_BKGNDFRAME: DrawFrame(hps, rcl, SYSCLR_BACKGROUND); break;
    default: break;  // types this platform does not know draw nothing, as type 0
    }
    WinEndPaint(hps);
}

MRESULT SetParams(HWND hwnd, MPARAM mp1) {
    auto* st = StateOf<StaticState>(hwnd);
    if (!TakeTextParams(static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1)), &st->text)) return MRFROMLONG(FALSE);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

MRESULT QueryParams(HWND hwnd, MPARAM mp1) {
    AnswerTextParams(StateOf<StaticState>(hwnd)->text, static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1)));
    return MRFROMLONG(TRUE);
}

MRESULT MatchMnemonic(HWND hwnd, MPARAM mp1) {
    // Only text drawn with its mnemonic has one to match.
    ULONG style = StyleOf(hwnd);
    if ((style & kTypeMask) != SS_TEXT && (style & kTypeMask) != SS_GROUPBOX) return MRFROMLONG(FALSE);
    if ((style & kTypeMask) == SS_TEXT && !(style & DT_MNEMONIC)) return MRFROMLONG(FALSE);
    return MRFROMLONG(MatchesMnemonic(StateOf<StaticState>(hwnd)->text, mp1) ? TRUE : FALSE);
}

}  // namespace

MRESULT EXPENTRY StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return Create(hwnd, mp2);
    case WM_DESTROY: Destroy(hwnd); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_SETWINDOWPARAMS: return SetParams(hwnd, mp1);
    case WM_QUERYWINDOWPARAMS: return QueryParams(hwnd, mp1);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    case WM_MATCHMNEMONIC: return MatchMnemonic(hwnd, mp1);
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
