// Layout and drawing of a pop-up menu: a raised box, items one under the
// other, separators as an etched line, a check mark column on the left and
// an arrow on the right of items with a submenu; the highlighted item in the
// menu highlight colours, disabled items in halftone.
#include "win/controls/ControlSupport.h"
#include "win/menu/MenuState.h"

namespace pm::win::menu {

namespace {

using namespace controls;

constexpr LONG kBorder = 2;
constexpr LONG kSeparatorHeight = 6;

}  // namespace

MenuLayout LayoutMenu(HWND hwnd) {
    MenuLayout lay;
    MenuState* st = MenuOf(hwnd);
    if (!st) return lay;
    TextMeasure m(hwnd);
    const FontSize& fs = m.Font();
    LONG cyItem = fs.cyChar + 4;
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
    lay.cx = kBorder * 2 + fs.cxAve * 2 + cxText + fs.cxAve * 3;
    LONG y = 0;
    for (const MenuEntry& e : st->items) y += (e.mi.afStyle & MIS_SEPARATOR) ? kSeparatorHeight : cyItem;
    lay.cy = y + kBorder * 2;
    LONG yTop = lay.cy - kBorder;
    for (const MenuEntry& e : st->items) {
        LONG cy = (e.mi.afStyle & MIS_SEPARATOR) ? kSeparatorHeight : cyItem;
        lay.rclItems.push_back(RECTL{kBorder, yTop - cy, lay.cx - kBorder, yTop});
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
    DrawFrame(hps, rcl, SYSCLR_WINDOWFRAME);
    Draw3DBorder(hps, Inflate(rcl, -1, -1), false);
    for (size_t i = 0; st && i < st->items.size() && i < lay.rclItems.size(); ++i) {
        const MenuEntry& e = st->items[i];
        RECTL r = lay.rclItems[i];
        if (e.mi.afStyle & MIS_SEPARATOR) {
            LONG y = (r.yBottom + r.yTop) / 2;
            DrawLine(hps, r.xLeft + 2, y, r.xRight - 3, y, SYSCLR_BUTTONDARK);
            DrawLine(hps, r.xLeft + 2, y - 1, r.xRight - 3, y - 1, SYSCLR_BUTTONLIGHT);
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
        if (e.mi.afStyle & MIS_SUBMENU) {  // an arrow pointing right
            LONG xm = r.xRight - fs.cxAve - 2, ym = (r.yBottom + r.yTop) / 2, h = fs.cxAve / 2;
            for (LONG k = 0; k <= h; ++k) DrawLine(hps, xm - h + k, ym - (h - k), xm - h + k, ym + (h - k), clrText);
        }
    }
    WinEndPaint(hps);
}

}  // namespace pm::win::menu
