// WinLoadMenu: a menu window built from a menu template of the resources,
// each submenu a WC_MENU window of its own owned by the menu above it.
#include "res/Resources.h"
#include "MenuState.h"

namespace {

HWND BuildMenu(HWND hwndParent, HWND hwndOwner, ULONG id, const std::vector<pm::res::MenuItemTemplate>& items) {
    // A submenu is a child of the desktop: at the bottom it would sit beneath
    // the shell's desktop window, which must stay the bottom-most child.
    HWND hwnd = WinCreateWindow(hwndParent, WC_MENU, nullptr, 0, 0, 0, 0, 0, hwndOwner,
                                hwndParent == HWND_DESKTOP ? HWND_TOP : HWND_BOTTOM, id, nullptr, nullptr);
    if (!hwnd) return NULLHANDLE;
    for (const pm::res::MenuItemTemplate& t : items) {
        MENUITEM mi{};
        mi.iPosition = MIT_END;
        mi.afStyle = t.style;
        mi.afAttribute = t.attr;
        mi.id = t.id;
        if (!t.submenu.empty() || (t.style & MIS_SUBMENU)) {
            mi.hwndSubMenu = BuildMenu(HWND_DESKTOP, hwnd, t.id, t.submenu);
            if (!mi.hwndSubMenu) {
                WinDestroyWindow(hwnd);
                return NULLHANDLE;
            }
            mi.afStyle |= MIS_SUBMENU;
        }
        WinSendMsg(hwnd, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(t.text.c_str()));
    }
    return hwnd;
}

}  // namespace

// The menu is created invisible, with hwndFrame as its parent and owner and
// FID_MENU as its id, as PM does, so that a frame can take it as its menu.
PMAPI HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
    pm::res::MenuTemplate tmpl;
    if (!pm::res::LoadMenu(hmod, idMenu, &tmpl)) return NULLHANDLE;
    return BuildMenu(hwndFrame, hwndFrame, FID_MENU, tmpl.items);
}
