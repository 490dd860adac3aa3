// Help requests of the frame, the menus and the message boxes, sent to the
// help instance of the window concerned (win/PrivateMessages.h).
#pragma once

#include "pmhelp.h"
#include "pmwin.h"

namespace pm::win {

// The instance associated with the frame itself (no walk up), or 0.
HWND FrameHelpInstance(HWND hwndFrame);

// Help on the focus window in the frame; false when the frame has no help
// instance or the instance showed nothing.
bool SendFrameHelp(HWND hwndFrame, HWND hwndFocus);
// F1 on a highlighted menu item of the menu owned by hwndOwner.
bool SendMenuItemHelp(HWND hwndOwner, USHORT idItem);
// The Help button of a message box: the owner's instance, else the active
// window's, else the program's.
void SendMessageBoxHelp(HWND hwndOwner, ULONG idWindow);

}  // namespace pm::win
