// The action bar: a menu window of style MS_ACTIONBAR, the menu bar of a
// frame (FID_MENU). Its items stand side by side; each opens its submenu
// below it. A click on an item, or F10 on the frame, enters menu mode: the
// bar holds the capture and the focus, Left and Right go along the bar and
// Down opens the highlighted item's submenu, until an item is chosen or Esc
// or a click outside ends it. The bar itself stays shown.
#include "../controls/ControlSupport.h"
#include "MenuState.h"

namespace pm::win::menu {

namespace {

using namespace controls;

constexpr LONG kBarLead = 1;  // before the first item
constexpr LONG kItemPad = 7;  // on either side of an item's text

}  // namespace

bool IsActionBar(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & MS_ACTIONBAR) != 0; }

MenuLayout LayoutOf(HWND hwnd) {
    if (!IsActionBar(hwnd)) return LayoutMenu(hwnd);
    MenuLayout lay;
    MenuState* st = MenuOf(hwnd);
    if (!st) return lay;
    TextMeasure m(hwnd);
    const FontSize& fs = m.Font();
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    lay.cy = rcl.yTop > rcl.yBottom ? rcl.yTop - rcl.yBottom : fs.cyChar + 4;
    LONG x = kBarLead;
    for (const MenuEntry& e : st->items) {
        const LONG cx = (e.mi.afStyle & MIS_SEPARATOR) ? fs.cxAve : m.Width(StripMnemonic(e.text)) + 2 * kItemPad;
        lay.rclItems.push_back(RECTL{x, 0, x + cx, lay.cy});
        x += cx;
    }
    lay.cx = x;
    return lay;
}

void PaintActionBar(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return;
    MenuState* st = MenuOf(hwnd);
    const MenuLayout lay = LayoutOf(hwnd);
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    WinFillRect(hps, &rcl, SYSCLR_MENU);
    // A line under the bar parts it from the client.
    DrawLine(hps, rcl.xLeft, rcl.yBottom, rcl.xRight - 1, rcl.yBottom, SYSCLR_BUTTONDARK);
    for (size_t i = 0; st && i < st->items.size() && i < lay.rclItems.size(); ++i) {
        const MenuEntry& e = st->items[i];
        if (e.mi.afStyle & MIS_SEPARATOR) continue;
        RECTL r = lay.rclItems[i];
        r.yBottom += 1;
        RECTL rclText{r.xLeft + kItemPad, r.yBottom, r.xRight, r.yTop};
        const bool fHilite = int(i) == st->hilite;
        const bool fDisabled = (e.mi.afAttribute & MIA_DISABLED) != 0;
        const LONG clrText = fHilite ? SYSCLR_MENUHILITE : fDisabled ? SYSCLR_MENUDISABLEDTEXT : SYSCLR_MENUTEXT;
        const LONG clrBack = fHilite ? SYSCLR_MENUHILITEBGND : SYSCLR_MENU;
        if (fHilite) WinFillRect(hps, &r, clrBack);
        WinDrawText(hps, LONG(e.text.size()), e.text.c_str(), &rclText, clrText, clrBack,
                    DT_LEFT | DT_VCENTER | DT_MNEMONIC | (fDisabled ? DT_HALFTONE : 0));
    }
    WinEndPaint(hps);
}

void EnterBarMode(HWND hwnd, bool fKeyboard) {
    MenuState* st = MenuOf(hwnd);
    if (!st || st->fUp) return;
    st->fUp = true;
    st->fsPopup = PU_KEYBOARD | PU_MOUSEBUTTON1;
    st->cButtonsDown = fKeyboard ? 0 : 1;
    st->hwndFocusBefore = WinQueryFocus(HWND_DESKTOP);
    WinSetFocus(HWND_DESKTOP, hwnd);
    WinSetCapture(HWND_DESKTOP, hwnd);
    if (HWND hwndOwner = WinQueryWindow(hwnd, QW_OWNER))
        WinSendMsg(hwndOwner, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMHWND(hwnd));
}

}  // namespace pm::win::menu
