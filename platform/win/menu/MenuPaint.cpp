// Layout and drawing of a pop-up menu: a raised box with a two-pel frame,
// items one under the other, each as high as a line of the menu's font,
// separators as an etched line across the whole box, a check mark column on
// the left and a raised arrow on the right of items with a submenu; the
// highlighted item in the menu highlight colours (white on dark blue),
// disabled items in halftone.
#include <algorithm>

#include "../controls/ControlSupport.h"
#include "MenuState.h"

namespace pm::win::menu {

namespace {

using namespace controls;

constexpr LONG kBorder = 2;   // the frame: an outer and an inner line
constexpr LONG kPadTop = 1;   // between the frame and the first item
constexpr LONG kPadLeft = 3;  // between the frame and an item's highlight
constexpr LONG kPadRight = 2;
constexpr LONG kSeparatorHeight = 8;  // the etched line is its fourth and fifth row
constexpr LONG kArrowWidth = 6, kArrowHeight = 12, kArrowMargin = 6;

// The submenu arrow, a raised triangle pointing right: a black back, a grey
// face, white slopes; xTip is its rightmost column, yTop its top row.
void DrawSubmenuArrow(HPS hps, LONG xTip, LONG yTop) {
    LONG x0 = xTip - (kArrowWidth - 1);
    for (LONG k = 0; k < kArrowHeight; ++k) {
        LONG y = yTop - k;
        LONG w = std::min(k, kArrowHeight - 1 - k);
        if (w == 0) {
            DrawLine(hps, x0, y, x0, y, SYSCLR_BUTTONLIGHT);
            continue;
        }
        DrawLine(hps, x0, y, x0, y, SYSCLR_BUTTONDEFAULT);
        if (w > 1) DrawLine(hps, x0 + 1, y, x0 + w - 1, y, SYSCLR_BUTTONDARK);
        DrawLine(hps, x0 + w, y, x0 + w, y, SYSCLR_BUTTONLIGHT);
    }
}

}  // namespace

MenuLayout LayoutMenu(HWND hwnd) {
    MenuLayout lay;
    MenuState* st = MenuOf(hwnd);
    if (!st) return lay;
    TextMeasure m(hwnd);
    const FontSize& fs = m.Font();
    LONG cyItem = fs.cyChar;
    LONG cxText = 0;
    for (const MenuEntry& e : st->items) {
        if (e.mi.afStyle & MIS_SEPARATOR) continue;
        // "Text\tKey": the key text goes in a column of its own.
        std::string shown = StripMnemonic(e.text);
        size_t tab = shown.find('\t');
        LONG cx = tab == std::string::npos ? m.Width(shown)
                                           : m.Width(std::string_view(shown).substr(0, tab)) + 2 * fs.cxAve +
                                                 m.Width(std::string_view(shown).substr(tab + 1));
        if (cx > cxText) cxText = cx;
    }
    lay.cx = kBorder * 2 + kPadLeft + kPadRight + fs.cxAve * 2 + cxText + kArrowMargin + kArrowWidth + fs.cxAve * 2;
    LONG y = 0;
    for (const MenuEntry& e : st->items) y += (e.mi.afStyle & MIS_SEPARATOR) ? kSeparatorHeight : cyItem;
    lay.cy = y + kBorder * 2 + kPadTop * 2;
    LONG yTop = lay.cy - kBorder - kPadTop;
    for (const MenuEntry& e : st->items) {
        LONG cy = (e.mi.afStyle & MIS_SEPARATOR) ? kSeparatorHeight : cyItem;
        lay.rclItems.push_back(RECTL{kBorder + kPadLeft, yTop - cy, lay.cx - kBorder - kPadRight, yTop});
        yTop -= cy;
    }
    return lay;
}

void PaintMenu(HWND hwnd) {
    RECTL rclPaint{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
    if (!hps) return;
    MenuState* st = MenuOf(hwnd);
    MenuLayout lay = LayoutMenu(hwnd);
    FontSize fs = QueryFontSize(hps);
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    WinFillRect(hps, &rcl, SYSCLR_MENU);
    DrawRaisedEdge(hps, rcl);
    for (size_t i = 0; st && i < st->items.size() && i < lay.rclItems.size(); ++i) {
        const MenuEntry& e = st->items[i];
        RECTL r = lay.rclItems[i];
        if (e.mi.afStyle & MIS_SEPARATOR) {
            LONG y = r.yTop - 4;
            DrawLine(hps, kBorder, y, rcl.xRight - kBorder - 1, y, SYSCLR_BUTTONDARK);
            DrawLine(hps, kBorder, y - 1, rcl.xRight - kBorder - 1, y - 1, SYSCLR_BUTTONLIGHT);
            continue;
        }
        bool fHilite = int(i) == st->hilite || (e.mi.afAttribute & MIA_HILITED);
        bool fDisabled = (e.mi.afAttribute & MIA_DISABLED) != 0;
        LONG clrText = fHilite ? SYSCLR_MENUHILITE : fDisabled ? SYSCLR_MENUDISABLEDTEXT : SYSCLR_MENUTEXT;
        LONG clrBack = fHilite ? SYSCLR_MENUHILITEBGND : SYSCLR_MENU;
        if (fHilite) WinFillRect(hps, &r, clrBack);
        if (e.mi.afAttribute & MIA_CHECKED) {  // a tick in the left column
            LONG x = r.xLeft + fs.cxAve / 2, y = r.yBottom + (r.yTop - r.yBottom) / 2;
            DrawLine(hps, x, y, x + fs.cxAve / 2, y - fs.cxAve / 2, clrText);
            DrawLine(hps, x + fs.cxAve / 2, y - fs.cxAve / 2, x + fs.cxAve + 1, y + fs.cxAve / 2, clrText);
        }
        ULONG fl = DT_LEFT | DT_VCENTER | DT_MNEMONIC | (fDisabled ? DT_HALFTONE : 0);
        size_t tab = e.text.find('\t');
        RECTL rclText{r.xLeft + fs.cxAve * 2, r.yBottom, r.xRight - fs.cxAve * 2, r.yTop};
        WinDrawText(hps, LONG(tab == std::string::npos ? e.text.size() : tab), e.text.c_str(), &rclText, clrText,
                    clrBack, fl);
        if (tab != std::string::npos) {
            RECTL rclKey = rclText;
            WinDrawText(hps, LONG(e.text.size() - tab - 1), e.text.c_str() + tab + 1, &rclKey, clrText, clrBack,
                        DT_RIGHT | DT_VCENTER | (fDisabled ? DT_HALFTONE : 0));
        }
        if (e.mi.afStyle & MIS_SUBMENU)
            DrawSubmenuArrow(hps, r.xRight - 1 - kArrowMargin, r.yTop - 1 - (r.yTop - r.yBottom - kArrowHeight) / 2);
    }
    WinEndPaint(hps);
}

}  // namespace pm::win::menu
