// Pop-up menus: WinPopupMenu shows a menu at a point and returns at once;
// the menu then holds the pointer capture (and, with PU_KEYBOARD, the
// focus) until an item is chosen or the menu is dismissed by Esc or by a
// click outside it. Choosing posts the item's command to the owner.
#include "../frame/HelpLink.h"
#include "../controls/Collate.h"
#include "../controls/ControlSupport.h"
#include "MenuState.h"

namespace pm::win::menu {

namespace {

using controls::MnemonicOf;
using controls::PointIn;
using controls::UpperChar;

HWND RootOf(HWND hwnd) {
    for (MenuState* st = MenuOf(hwnd); st && st->hwndParentMenu; st = MenuOf(hwnd)) hwnd = st->hwndParentMenu;
    return hwnd;
}

bool Selectable(const MenuEntry& e) { return !(e.mi.afStyle & (MIS_SEPARATOR | MIS_STATIC)); }

bool Choosable(const MenuEntry& e) { return Selectable(e) && !(e.mi.afAttribute & MIA_DISABLED); }

// Hides the submenu open from hwnd, and the ones open from it.
void CloseSub(HWND hwnd) {
    MenuState* st = MenuOf(hwnd);
    if (!st || !st->hwndOpenSub) return;
    HWND hwndSub = st->hwndOpenSub;
    st->hwndOpenSub = NULLHANDLE;
    CloseSub(hwndSub);
    if (MenuState* sub = MenuOf(hwndSub)) sub->hilite = -1;
    WinShowWindow(hwndSub, FALSE);
}

void OpenSub(HWND hwnd, int index) {
    MenuState* st = MenuOf(hwnd);
    HWND hwndSub = st->items[size_t(index)].mi.hwndSubMenu;
    if (!hwndSub || !Choosable(st->items[size_t(index)])) return;
    MenuLayout lay = LayoutOf(hwnd);
    MenuLayout laySub = LayoutMenu(hwndSub);
    if (size_t(index) >= lay.rclItems.size()) return;
    if (IsActionBar(hwnd)) {
        // Below its item on the bar, kept on the screen.
        POINTL pt{lay.rclItems[size_t(index)].xLeft, lay.rclItems[size_t(index)].yBottom};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
        const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        if (cxScreen > 0 && pt.x + laySub.cx > cxScreen) pt.x = cxScreen - laySub.cx;
        st->hwndOpenSub = hwndSub;
        ShowMenuAt(hwndSub, pt.x < 0 ? 0 : pt.x, pt.y - laySub.cy < 0 ? 0 : pt.y - laySub.cy);
        return;
    }
    POINTL pt{lay.rclItems[size_t(index)].xRight, lay.rclItems[size_t(index)].yTop};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
    LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    if (cxScreen > 0 && pt.x + laySub.cx > cxScreen) pt.x -= lay.cx + laySub.cx;  // no room: open to the left
    if (pt.x < 0) pt.x = 0;
    LONG y = pt.y - laySub.cy + 2;
    if (y < 0) y = 0;
    st->hwndOpenSub = hwndSub;
    ShowMenuAt(hwndSub, pt.x - 2, y);
}

int NextSelectable(const MenuState& st, int from, int step) {
    int n = int(st.items.size());
    int i = from;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (Selectable(st.items[size_t(i)])) return i;
    }
    return -1;
}

struct Hit {
    HWND hwndMenu = NULLHANDLE;
    int index = -1;
};

// The open menu (root first, then its open submenus) and item under a
// screen point.
Hit HitAt(HWND hwndRoot, POINTL ptScreen) {
    Hit hit;
    for (HWND h = hwndRoot; h; h = MenuOf(h)->hwndOpenSub) {
        if (!WinIsWindowVisible(h)) break;
        POINTL pt = ptScreen;
        WinMapWindowPoints(HWND_DESKTOP, h, &pt, 1);
        RECTL rcl{};
        WinQueryWindowRect(h, &rcl);
        if (!PointIn(rcl, pt.x, pt.y)) continue;
        hit.hwndMenu = h;
        MenuLayout lay = LayoutOf(h);
        for (size_t i = 0; i < lay.rclItems.size(); ++i)
            if (PointIn(lay.rclItems[i], pt.x, pt.y)) hit.index = int(i);
    }
    return hit;
}

// Which button a mouse message is about (1..3), and whether it is a press.
int ButtonOf(ULONG msg, bool* pfDown) {
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: *pfDown = true; return 1;
    case WM_BUTTON2DOWN:
    case WM_BUTTON2DBLCLK: *pfDown = true; return 2;
    case WM_BUTTON3DOWN:
    case WM_BUTTON3DBLCLK: *pfDown = true; return 3;
    case WM_BUTTON1UP: *pfDown = false; return 1;
    case WM_BUTTON2UP: *pfDown = false; return 2;
    case WM_BUTTON3UP: *pfDown = false; return 3;
    default: *pfDown = false; return 0;
    }
}

// Whether releasing button n over an item chooses it: the PU_MOUSEBUTTONn
// flags name the buttons; with none of them, button 1 does.
bool ButtonChooses(const MenuState& st, int n) {
    ULONG fs = st.fsPopup;
    ULONG any = PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3;
    if (!(fs & any)) return n == 1 || n == st.cButtonsDown;
    ULONG flag = n == 1 ? PU_MOUSEBUTTON1 : n == 2 ? PU_MOUSEBUTTON2 : PU_MOUSEBUTTON3;
    return (fs & flag) != 0 || n == st.cButtonsDown;
}

// The menu the keys act on: the innermost open menu that has an item
// highlighted. A submenu opened by highlighting its item (with the pointer
// or Up and Down) has none yet, so the keys stay with the menu it hangs
// from, and Right enters it.
HWND Innermost(HWND hwndRoot) {
    HWND h = hwndRoot;
    for (HWND sub = MenuOf(h)->hwndOpenSub; sub && MenuOf(sub)->hilite >= 0; sub = MenuOf(h)->hwndOpenSub) h = sub;
    return h;
}

void EnterSub(HWND hwnd, int index) {
    Hilite(hwnd, index);
    HWND hwndSub = MenuOf(hwnd)->hwndOpenSub;
    if (hwndSub) Hilite(hwndSub, NextSelectable(*MenuOf(hwndSub), -1, 1));
}

// The keys of an action bar's menu mode that differ from a pop-up's: on
// the bar, Left and Right go along it (showing the next item's submenu if
// one was shown) and Down, Up or Enter opens the item; in a submenu of the
// bar, Left and Right go on to the neighbouring item's submenu (unless Right
// enters a submenu of the submenu).
bool BarKey(HWND hwndBar, HWND m, USHORT vk) {
    MenuState* bar = MenuOf(hwndBar);
    MenuState* ms = MenuOf(m);
    if (m == hwndBar) {
        const bool fShown = bar->hwndOpenSub != NULLHANDLE;
        switch (vk) {
        case VK_LEFT: Hilite(hwndBar, NextSelectable(*bar, bar->hilite, -1), fShown); return true;
        case VK_RIGHT: Hilite(hwndBar, NextSelectable(*bar, bar->hilite, 1), fShown); return true;
        case VK_DOWN:
        case VK_UP:
        case VK_NEWLINE:
        case VK_ENTER:
            if (bar->hilite >= 0) Choose(hwndBar, bar->hilite, false);
            return true;
        default: return false;
        }
    }
    if (ms->hwndParentMenu != hwndBar || (vk != VK_LEFT && vk != VK_RIGHT)) return false;
    if (vk == VK_RIGHT && ms->hilite >= 0 && (ms->items[size_t(ms->hilite)].mi.afStyle & MIS_SUBMENU)) return false;
    const int next = NextSelectable(*bar, bar->hilite, vk == VK_LEFT ? -1 : 1);
    if (next >= 0 && (bar->items[size_t(next)].mi.afStyle & MIS_SUBMENU))
        EnterSub(hwndBar, next);
    else
        Hilite(hwndBar, next);
    return true;
}

}  // namespace

void ShowMenuAt(HWND hwnd, LONG x, LONG y) {
    MenuLayout lay = LayoutMenu(hwnd);
    WinSetWindowPos(hwnd, HWND_TOP, x, y, lay.cx, lay.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void Hilite(HWND hwnd, int index, bool fOpenSub) {
    MenuState* st = MenuOf(hwnd);
    if (!st) return;
    if (index >= int(st->items.size()) || (index >= 0 && !Selectable(st->items[size_t(index)]))) index = -1;
    const HWND hwndWanted = index >= 0 && fOpenSub ? st->items[size_t(index)].mi.hwndSubMenu : NULLHANDLE;
    if (index == st->hilite && st->hwndOpenSub == hwndWanted) return;
    CloseSub(hwnd);
    st->hilite = index;
    if (fOpenSub && index >= 0 && (st->items[size_t(index)].mi.afStyle & MIS_SUBMENU)) OpenSub(hwnd, index);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void Choose(HWND hwnd, int index, bool fPointer) {
    MenuState* st = MenuOf(hwnd);
    if (!st || index < 0 || size_t(index) >= st->items.size()) return;
    const MenuEntry e = st->items[size_t(index)];
    if (!Choosable(e)) return;  // separators, static and disabled items are never chosen
    if (e.mi.afStyle & MIS_SUBMENU) {
        EnterSub(hwnd, index);
        return;
    }
    HWND hwndRoot = RootOf(hwnd);
    HWND hwndOwner = WinQueryWindow(hwndRoot, QW_OWNER);
    ULONG msg = (e.mi.afStyle & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : (e.mi.afStyle & MIS_HELP) ? WM_HELP : WM_COMMAND;
    if (!(e.mi.afAttribute & MIA_NODISMISS)) EndMenu(hwndRoot);
    if (hwndOwner) WinPostMsg(hwndOwner, msg, MPFROMSHORT(e.mi.id), MPFROM2SHORT(CMDSRC_MENU, fPointer ? TRUE : FALSE));
}

void EndMenu(HWND hwnd) {
    HWND hwndRoot = RootOf(hwnd);
    MenuState* st = MenuOf(hwndRoot);
    if (!st) return;
    CloseSub(hwndRoot);
    st->hilite = -1;
    bool fWasUp = st->fUp;
    st->fUp = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwndRoot) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    if (!fWasUp) return;
    // A pop-up lives on, hidden, for the program to reuse or destroy; an
    // action bar stays in its frame.
    if (IsActionBar(hwndRoot))
        WinInvalidateRect(hwndRoot, nullptr, FALSE);
    else
        WinShowWindow(hwndRoot, FALSE);
    if (st->hwndFocusBefore && WinQueryFocus(HWND_DESKTOP) == hwndRoot) WinSetFocus(HWND_DESKTOP, st->hwndFocusBefore);
    st->hwndFocusBefore = NULLHANDLE;
    HWND hwndOwner = WinQueryWindow(hwndRoot, QW_OWNER);
    if (hwndOwner)
        WinSendMsg(hwndOwner, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(hwndRoot, QWS_ID)), MPFROMHWND(hwndRoot));
}

MRESULT TrackMouse(HWND hwnd, ULONG msg, MPARAM mp1) {
    HWND hwndRoot = RootOf(hwnd);
    MenuState* st = MenuOf(hwndRoot);
    // A click on an action bar enters menu mode.
    if (st && !st->fUp && msg == WM_BUTTON1DOWN && IsActionBar(hwndRoot)) EnterBarMode(hwndRoot, false);
    if (!st || !st->fUp) return WinDefWindowProc(hwnd, msg, mp1, MPVOID);
    POINTL pt{(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
    Hit hit = HitAt(hwndRoot, pt);
    if (msg == WM_MOUSEMOVE) {
        if (hit.hwndMenu && hit.index >= 0) Hilite(hit.hwndMenu, hit.index);
        return MRFROMLONG(TRUE);
    }
    bool fDown = false;
    int n = ButtonOf(msg, &fDown);
    if (fDown) {
        if (!hit.hwndMenu) {
            EndMenu(hwndRoot);  // a click outside dismisses the menu
            // A double click outside goes on to the window under it: the
            // menu that its first click opened is not in its way.
            if (msg == WM_BUTTON1DBLCLK) {
                POINTL ptUnder = pt;
                if (const HWND under = WinWindowFromPoint(HWND_DESKTOP, &ptUnder, TRUE)) {
                    WinMapWindowPoints(HWND_DESKTOP, under, &ptUnder, 1);
                    WinSendMsg(under, msg, MPFROM2SHORT(ptUnder.x, ptUnder.y), MPFROM2SHORT(0, 0));
                }
            }
        } else if (hit.index >= 0) {
            Hilite(hit.hwndMenu, hit.index);
        }
        return MRFROMLONG(TRUE);
    }
    bool fChooses = ButtonChooses(*st, n);
    if (n == st->cButtonsDown) st->cButtonsDown = 0;
    if (fChooses && hit.hwndMenu && hit.index >= 0) {
        const MenuEntry& e = MenuOf(hit.hwndMenu)->items[size_t(hit.index)];
        if (!(e.mi.afStyle & MIS_SUBMENU)) Choose(hit.hwndMenu, hit.index, true);
    }
    return MRFROMLONG(TRUE);
}

MRESULT TrackChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    HWND hwndRoot = RootOf(hwnd);
    MenuState* st = MenuOf(hwndRoot);
    if (!st || !st->fUp) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    USHORT fs = CHARMSG_FS(mp1);
    if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
    HWND m = Innermost(hwndRoot);
    MenuState* ms = MenuOf(m);
    USHORT vk = (fs & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
    if (vk == VK_ESC) {
        // On an action bar, Esc first closes the submenu open from it.
        if (m == hwndRoot && !(IsActionBar(hwndRoot) && ms->hwndOpenSub))
            EndMenu(hwndRoot);
        else
            CloseSub(m == hwndRoot ? hwndRoot : ms->hwndParentMenu);
        return MRFROMLONG(TRUE);
    }
    if (!(st->fsPopup & PU_KEYBOARD)) return MRFROMLONG(TRUE);
    if (IsActionBar(hwndRoot) && BarKey(hwndRoot, m, vk)) return MRFROMLONG(TRUE);
    switch (vk) {
    case VK_UP: Hilite(m, NextSelectable(*ms, ms->hilite, -1)); return MRFROMLONG(TRUE);
    case VK_DOWN: Hilite(m, NextSelectable(*ms, ms->hilite, 1)); return MRFROMLONG(TRUE);
    case VK_RIGHT:
        if (ms->hilite >= 0 && (ms->items[size_t(ms->hilite)].mi.afStyle & MIS_SUBMENU)) EnterSub(m, ms->hilite);
        return MRFROMLONG(TRUE);
    case VK_LEFT:
        if (m != hwndRoot) CloseSub(ms->hwndParentMenu);
        return MRFROMLONG(TRUE);
    case VK_NEWLINE:
    case VK_ENTER:
        if (ms->hilite >= 0) Choose(m, ms->hilite, false);
        return MRFROMLONG(TRUE);
    case VK_F1:
        // Help on the highlighted item; the menu makes way for the help window.
        if (ms->hilite >= 0) {
            const USHORT idItem = ms->items[size_t(ms->hilite)].mi.id;
            const HWND hwndOwner = WinQueryWindow(hwndRoot, QW_OWNER);
            EndMenu(hwndRoot);
            SendMenuItemHelp(hwndOwner, idItem);
        }
        return MRFROMLONG(TRUE);
    default: break;
    }
    if ((fs & KC_CHAR) && CHARMSG_CHR(mp2) > ' ') {
        unsigned char ch = UpperChar((unsigned char)CHARMSG_CHR(mp2));
        for (size_t i = 0; i < ms->items.size(); ++i) {
            const MenuEntry& e = ms->items[i];
            if (Selectable(e) && MnemonicOf(e.text) == ch) {
                Choose(m, int(i), false);
                break;
            }
        }
    }
    return MRFROMLONG(TRUE);
}

}  // namespace pm::win::menu

using namespace pm::win::menu;

PMAPI BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                                 ULONG fs) {
    MenuState* st = MenuOf(hwndMenu);
    if (!st) return FALSE;
    if (st->fUp) EndMenu(hwndMenu);
    WinSetParent(hwndMenu, HWND_DESKTOP, FALSE);
    WinSetOwner(hwndMenu, hwndOwner);
    st->hwndParentMenu = NULLHANDLE;
    POINTL pt{x, y};
    WinMapWindowPoints(hwndParent, HWND_DESKTOP, &pt, 1);
    MenuLayout lay = LayoutMenu(hwndMenu);
    int index = -1;
    for (size_t i = 0; i < st->items.size(); ++i)
        if (st->items[i].mi.id == USHORT(idItem) && idItem != MIT_NONE) index = int(i);
    // (x, y) is the lower-left corner of the menu, or with PU_POSITIONONITEM
    // the point that the item idItem is put under.
    if ((fs & PU_POSITIONONITEM) && index >= 0) {
        const RECTL& r = lay.rclItems[size_t(index)];
        pt.x -= r.xLeft + 1;
        pt.y -= (r.yBottom + r.yTop) / 2;
    }
    LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    if ((fs & PU_HCONSTRAIN) && cxScreen > 0) {
        if (pt.x + lay.cx > cxScreen) pt.x = cxScreen - lay.cx;
        if (pt.x < 0) pt.x = 0;
    }
    if ((fs & PU_VCONSTRAIN) && cyScreen > 0) {
        if (pt.y + lay.cy > cyScreen) pt.y = cyScreen - lay.cy;
        if (pt.y < 0) pt.y = 0;
    }
    st->fsPopup = fs;
    st->cButtonsDown = USHORT((fs & PU_MOUSEBUTTON3DOWN) >> 3);
    st->hilite = -1;
    if (hwndOwner)
        WinSendMsg(hwndOwner, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(hwndMenu, QWS_ID)), MPFROMHWND(hwndMenu));
    ShowMenuAt(hwndMenu, pt.x, pt.y);
    st->fUp = true;
    if ((fs & (PU_SELECTITEM | PU_POSITIONONITEM)) && index >= 0) Hilite(hwndMenu, index);
    st->hwndFocusBefore = WinQueryFocus(HWND_DESKTOP);
    if (fs & PU_KEYBOARD) WinSetFocus(HWND_DESKTOP, hwndMenu);
    WinSetCapture(HWND_DESKTOP, hwndMenu);
    return TRUE;
}
