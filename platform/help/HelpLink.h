// What the window manager and the dialogs call in the Help Manager.
#pragma once

#include "pmwin.h"

namespace pm::help {

// The Help button of a message box: shows the extended help panel of the
// help table row for the box's window id, through the help instance of the
// owner (or of the active window when the owner has none). A box id with no
// row sends HM_ERROR HMERR_HELPITEM_NOT_FOUND.
void ShowHelpForMessageBox(HWND owner, ULONG idWindow);

// Help asked for in a frame (F1, WM_HELP reaching the frame, a BS_HELP
// button): shows the panel of the focus window's id in the frame's help
// subtable, else the frame's extended help panel. false when the frame has
// no help instance (nothing is shown then).
bool HelpForFrame(HWND hwndFrame, HWND hwndFocus);

// F1 on a highlighted menu item: shows the panel of the item's id in the
// subtable of the help table row of the menu's owner (or of the first
// window it lies in with a row), else that window's extended help panel.
// false when the owner has no help instance.
bool HelpForMenuItem(HWND hwndOwner, USHORT idItem);

}  // namespace pm::help
