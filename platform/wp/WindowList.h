// The Window List: the switch list's entries (WinAddSwitchEntry) in a small
// list window that Ctrl+Esc brings up, as on OS/2. Choosing an entry (Enter
// or a double click) activates its frame, restoring it when it is
// minimised; Esc closes the list.
//
// Ctrl+Esc is caught before any window sees it, by an input hook that the
// desktop installs on its queue when its window is made; the same hook
// keeps input on the lockup screen while the system is locked.
#pragma once

#include "pmwin.h"

namespace pm::wp {

// Installs the desktop's input hook on the queue of the desktop window
// (once per queue: a later call for another queue moves it there).
void InstallDesktopInputHook(HWND hwndDesktop);

// Shows the Window List (brought to the top and refilled when it is up
// already); returns its frame, or NULLHANDLE when it cannot be made.
HWND ShowWindowList();
// The list's frame and its list box while it is up, else NULLHANDLE.
HWND WindowListFrame();
HWND WindowListBox();
void CloseWindowList();

// Activates the frame of a switch entry: shown, restored when minimised,
// on top and active. False when there is no such entry or its window is gone.
bool SwitchToEntry(HSWITCH hsw);

}  // namespace pm::wp
