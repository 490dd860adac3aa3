// Shared pieces of the standard controls.
#include "ControlSupport.h"

#include <cstring>

#include "Collate.h"

namespace pm::win::controls {

ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

USHORT IdOf(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }

// The message is sent, not posted, so the owner has handled it before this returns, and its answer
// is passed back. Without an owner the answer is 0.
MRESULT NotifyOwner(HWND hwnd, USHORT code) {
    HWND hwndOwner = WinQueryWindow(hwnd, QW_OWNER);
    if (!hwndOwner) return 0;
    return WinSendMsg(hwndOwner, WM_CONTROL, MPFROM2SHORT(IdOf(hwnd), code), MPFROMHWND(hwnd));
}

// Copies the text, so the control does not depend on the creator's buffer; missing create data or
// text gives an empty string.
std::string TextFromCreate(MPARAM mp2) {
    auto* pcs = static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
    if (!pcs || !pcs->pszText) return {};
    return pcs->pszText;
}

// False means the parameters carry no text and *text is untouched; a null text pointer counts as
// setting an empty text.
bool TakeTextParams(const WNDPARAMS* pwp, std::string* text) {
    if (!pwp || !(pwp->fsStatus & WPM_TEXT)) return false;
    if (!pwp->pszText) {
        text->clear();
    } else if (pwp->fsStatus & WPM_CCHTEXT) {
        // The count is an upper limit: "OK" with a count of 10 copies 2 characters, because the
        // terminator stops it first.
        text->assign(pwp->pszText, strnlen(pwp->pszText, pwp->cchText));
    } else {
        text->assign(pwp->pszText);
    }
    return true;
}

void AnswerTextParams(const std::string& text, WNDPARAMS* pwp) {
    if (!pwp) return;
    if (pwp->fsStatus & WPM_TEXT) {
        // cchText is the size of the caller's buffer, terminator included.
        ULONG cch = 0;
        if (pwp->pszText && pwp->cchText > 0) {
            // One byte is kept for the terminator: a text of 10 characters in a buffer of 5 copies
            // 4, ends at index 4 and reports 4.
            cch = ULONG(text.size()) < pwp->cchText - 1 ? ULONG(text.size()) : pwp->cchText - 1;
            std::memcpy(pwp->pszText, text.data(), cch);
            pwp->pszText[cch] = '\0';
        }
        pwp->cchText = cch;
    } else if (pwp->fsStatus & WPM_CCHTEXT) {
        // Reached only when the text itself was not asked for; here the full length goes back,
        // without the terminator.
        pwp->cchText = ULONG(text.size());
    }
    if (pwp->fsStatus & WPM_CBCTLDATA) pwp->cbCtlData = 0;
    if (pwp->fsStatus & WPM_CBPRESPARAMS) pwp->cbPresParams = 0;
}

// A tilde at the very end marks nothing, as the loop stops before the last character. In "~~A~b"
// the pair is skipped whole, so its second tilde does not mark the A, and the result is 'B'.
unsigned char MnemonicOf(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '~') continue;
        if (text[i + 1] == '~') {  // "~~" is a literal tilde
            ++i;
            continue;
        }
        return UpperChar((unsigned char)text[i + 1]);
    }
    return 0;
}

bool MatchesMnemonic(std::string_view text, MPARAM mp1) {
    unsigned char m = MnemonicOf(text);
    // Without the test for 0, a text that has no mnemonic would match a key message whose
    // character is 0.
    return m != 0 && UpperChar((unsigned char)SHORT1FROMMP(mp1)) == m;
}

void DrawLine(HPS hps, LONG x1, LONG y1, LONG x2, LONG y2, LONG color) {
    GpiSetColor(hps, color);
    POINTL a{x1, y1}, b{x2, y2};
    GpiMove(hps, &a);
    GpiLine(hps, &b);
}

// The right and top edges are exclusive: a width from 0 to 10 is outlined on pels 0 to 9. Empty or
// inverted rectangles draw nothing.
void DrawFrame(HPS hps, const RECTL& rcl, LONG color) {
    if (rcl.xRight <= rcl.xLeft || rcl.yTop <= rcl.yBottom) return;
    GpiSetColor(hps, color);
    POINTL a{rcl.xLeft, rcl.yBottom}, b{rcl.xRight - 1, rcl.yTop - 1};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
}

// Sunken and raised differ only in which colour goes on the left and top and which on the right
// and bottom.
void Draw3DBorder(HPS hps, const RECTL& rcl, bool fSunken) {
    LONG light = fSunken ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT;
    LONG dark = fSunken ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK;
    LONG r = rcl.xRight - 1, t = rcl.yTop - 1;
    DrawLine(hps, rcl.xLeft, rcl.yBottom, rcl.xLeft, t, light);
    DrawLine(hps, rcl.xLeft, t, r, t, light);
    DrawLine(hps, r, t, r, rcl.yBottom, dark);
    DrawLine(hps, r, rcl.yBottom, rcl.xLeft, rcl.yBottom, dark);
}

// The edge is two pels thick, an outer ring and a raised border inside it, so content has to be
// inset by 2.
void DrawRaisedEdge(HPS hps, const RECTL& rcl) {
    const LONG r = rcl.xRight - 1, t = rcl.yTop - 1;
    DrawLine(hps, rcl.xLeft, rcl.yBottom, rcl.xLeft, t, SYSCLR_BUTTONDARK);
    DrawLine(hps, rcl.xLeft, t, r, t, SYSCLR_BUTTONDARK);
    DrawLine(hps, r, t, r, rcl.yBottom, SYSCLR_BUTTONDEFAULT);
    DrawLine(hps, r, rcl.yBottom, rcl.xLeft, rcl.yBottom, SYSCLR_BUTTONDEFAULT);
    Draw3DBorder(hps, Inflate(rcl, -1, -1), false);
}

void DrawFocusRect(HPS hps, const RECTL& rcl) {
    // Every second pel is set, which gives the dotted look; a width of 5 from 0 sets 0, 2 and 4.
    for (LONG x = rcl.xLeft; x < rcl.xRight; x += 2) {
        POINTL b{x, rcl.yBottom}, t{x, rcl.yTop - 1};
        GpiSetPel(hps, &b, SYSCLR_WINDOWTEXT);
        GpiSetPel(hps, &t, SYSCLR_WINDOWTEXT);
    }
    for (LONG y = rcl.yBottom; y < rcl.yTop; y += 2) {
        POINTL l{rcl.xLeft, y}, r{rcl.xRight - 1, y};
        GpiSetPel(hps, &l, SYSCLR_WINDOWTEXT);
        GpiSetPel(hps, &r, SYSCLR_WINDOWTEXT);
    }
}

// Negative amounts shrink: 0 to 10 with dx -1 becomes 1 to 9. Shrinking a small rectangle too far
// inverts it, and nothing here prevents that.
RECTL Inflate(RECTL rcl, LONG dx, LONG dy) {
    rcl.xLeft -= dx;
    rcl.xRight += dx;
    rcl.yBottom -= dy;
    rcl.yTop += dy;
    return rcl;
}

// Right and top are excluded, so a point on the border of two adjoining rectangles belongs to just
// one.
bool PointIn(const RECTL& rcl, LONG x, LONG y) {
    return x >= rcl.xLeft && x < rcl.xRight && y >= rcl.yBottom && y < rcl.yTop;
}

FontSize QueryFontSize(HPS hps) {
    FontSize fs;
    FONTMETRICS fm{};
    // When the query fails or a size is not positive, the initial values of FontSize stand.
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        if (fm.lMaxAscender + fm.lMaxDescender > 0) fs.cyChar = fm.lMaxAscender + fm.lMaxDescender;
        if (fm.lAveCharWidth > 0) fs.cxAve = fm.lAveCharWidth;
        fs.cyDescender = fm.lMaxDescender;
    }
    return fs;
}

LONG TextWidth(HPS hps, std::string_view text) {
    if (text.empty()) return 0;
    POINTL aptl[TXTBOX_COUNT]{};
    if (!GpiQueryTextBox(hps, LONG(text.size()), text.data(), TXTBOX_COUNT, aptl)) return 0;
    // This point is where following text would start, so x is the advance width.
    return aptl[TXTBOX_CONCAT].x;
}

}  // namespace pm::win::controls

namespace pm::win::controls {

// Follows the same tilde rules as MnemonicOf: "~Open" becomes "Open", "a~~b" becomes "a~b", and a
// single tilde at the end is dropped.
std::string StripMnemonic(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '~') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '~') {
            out += '~';
            ++i;
        }
    }
    return out;
}

}  // namespace pm::win::controls

namespace pm::win::controls {

// The presentation space is held for the object's whole life, so several widths can be measured
// with one WinGetPS.
TextMeasure::TextMeasure(HWND hwnd) : hps_(WinGetPS(hwnd)) {
    if (hps_) fs_ = QueryFontSize(hps_);
}

TextMeasure::~TextMeasure() {
    if (hps_) WinReleasePS(hps_);
}

// Without a presentation space the width is estimated at 8 pels a character, so 5 characters give
// 40.
LONG TextMeasure::Width(std::string_view s) const { return hps_ ? TextWidth(hps_, s) : LONG(s.size()) * 8; }

}  // namespace pm::win::controls
