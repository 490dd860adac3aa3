// What the standard controls share: their state record in window word 0,
// notifications to the owner, window text through the window parameters,
// mnemonics, and a few drawing helpers.
#pragma once

#include <string>
#include <string_view>

#include "pmgpi.h"
#include "pmwin.h"
#include "../SystemClasses.h"

namespace pm::win::controls {

// The state record of a control, kept in its window word 0.
template <class T>
T* StateOf(HWND hwnd) {
    return static_cast<T*>(WinQueryWindowPtr(hwnd, kQwpControlState));
}

ULONG StyleOf(HWND hwnd);
USHORT IdOf(HWND hwnd);

// WM_CONTROL to the owner: MPFROM2SHORT(id, code), mp2 the control.
MRESULT NotifyOwner(HWND hwnd, USHORT code);

// The text given to WinCreateWindow (WM_CREATE's creation record), or "".
std::string TextFromCreate(MPARAM mp2);
// WM_SETWINDOWPARAMS: takes the text part, if any; true when there was one.
bool TakeTextParams(const WNDPARAMS* pwp, std::string* text);
// WM_QUERYWINDOWPARAMS: answers the text and its length.
void AnswerTextParams(const std::string& text, WNDPARAMS* pwp);

// The mnemonic character (the one after a single '~'), upper-cased, or 0.
unsigned char MnemonicOf(std::string_view text);
// Whether the character of WM_MATCHMNEMONIC's mp1 is the text's mnemonic.
bool MatchesMnemonic(std::string_view text, MPARAM mp1);

// Lines and boxes; rectangles are exclusive of their right and top edges.
void DrawLine(HPS hps, LONG x1, LONG y1, LONG x2, LONG y2, LONG color);
void DrawFrame(HPS hps, const RECTL& rcl, LONG color);
// A raised (fSunken false) or sunken border one pel wide.
void Draw3DBorder(HPS hps, const RECTL& rcl, bool fSunken);
// The two-pel edge of a window that stands out of what lies under it (a
// frame's border, a pop-up menu): grey then white on the top and left, black
// then grey on the bottom and right, the outer line first.
void DrawRaisedEdge(HPS hps, const RECTL& rcl);
// A dotted rectangle: the focus emphasis.
void DrawFocusRect(HPS hps, const RECTL& rcl);
RECTL Inflate(RECTL rcl, LONG dx, LONG dy);
bool PointIn(const RECTL& rcl, LONG x, LONG y);

// Height of the text of the window's presentation space font (max ascender
// plus descender), and its average character width.
struct FontSize {
    LONG cyChar = 16;
    LONG cxAve = 8;
    LONG cyDescender = 4;
};
FontSize QueryFontSize(HPS hps);
// Width in pels of text drawn in hps.
LONG TextWidth(HPS hps, std::string_view text);

}  // namespace pm::win::controls

namespace pm::win::controls {
// The text as drawn: single tildes removed, "~~" shown as one tilde.
std::string StripMnemonic(std::string_view text);
}  // namespace pm::win::controls

namespace pm::win::controls {

// Measures text in a window's font outside of painting; without a
// presentation space (no display) every character counts as eight pels and
// the font as 16 pels high.
class TextMeasure {
public:
    explicit TextMeasure(HWND hwnd);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    LONG Width(std::string_view s) const;
    const FontSize& Font() const { return fs_; }

private:
    HPS hps_;
    FontSize fs_;
};

}  // namespace pm::win::controls
