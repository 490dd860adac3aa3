// The state of a menu window (WC_MENU): its items, the highlighted one, the
// submenu open from it, and, for a pop-up menu that is up, how it was
// asked for. Shared by the menu's window procedure, its drawing and the
// pop-up tracking.
#pragma once

#include <string>
#include <vector>

#include "pmwin.h"
#include "../SystemClasses.h"

namespace pm::win::menu {

struct MenuEntry {
    MENUITEM mi{};
    std::string text;
};

struct MenuState {
    std::vector<MenuEntry> items;
    int hilite = -1;                   // highlighted item, or -1
    HWND hwndOpenSub = NULLHANDLE;     // submenu shown from the highlighted item
    HWND hwndParentMenu = NULLHANDLE;  // the menu this one is a submenu of
    // A pop-up menu that is up (set on the menu WinPopupMenu showed).
    bool fUp = false;
    ULONG fsPopup = 0;  // PU_* flags
    HWND hwndFocusBefore = NULLHANDLE;
    USHORT cButtonsDown = 0;  // the button that was down when it came up (1..3), or 0
};

inline MenuState* MenuOf(HWND hwnd) { return static_cast<MenuState*>(WinQueryWindowPtr(hwnd, kQwpControlState)); }

// Item rectangles of a menu in its own coordinates, and its size.
struct MenuLayout {
    std::vector<RECTL> rclItems;
    LONG cx = 0;
    LONG cy = 0;
};
MenuLayout LayoutMenu(HWND hwnd);
void PaintMenu(HWND hwnd);

// The action bar (ActionBar.cpp): a menu of style MS_ACTIONBAR, items side
// by side, each submenu opening below its item.
bool IsActionBar(HWND hwnd);
// The layout of any menu window: an action bar's, or a pop-up's.
MenuLayout LayoutOf(HWND hwnd);
void PaintActionBar(HWND hwnd);
// Enters menu mode on an action bar: it takes the capture and the focus.
void EnterBarMode(HWND hwnd, bool fKeyboard);

// Pop-up tracking (Popup.cpp).
MRESULT TrackMouse(HWND hwnd, ULONG msg, MPARAM mp1);
MRESULT TrackChar(HWND hwnd, MPARAM mp1, MPARAM mp2);
// Highlights item index of menu hwnd (-1: none), closing the submenu open
// from another item and, unless fOpenSub is false, opening the item's.
void Hilite(HWND hwnd, int index, bool fOpenSub = true);
// Chooses item index of menu hwnd: opens a submenu, or ends the menu and
// posts the item's command. Separators, static and disabled items refuse.
void Choose(HWND hwnd, int index, bool fPointer);
// Ends the menu mode of the menu hwnd belongs to: hides the pop-up and its
// submenus, gives back capture and focus, and sends WM_MENUEND.
void EndMenu(HWND hwnd);
// Shows a menu window at a screen position, on top, sized to its items.
void ShowMenuAt(HWND hwnd, LONG x, LONG y);

}  // namespace pm::win::menu
