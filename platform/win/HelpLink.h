// Which help instance a frame window is associated with. The Help Manager
// sets it (WinAssociateHelpInstance); the frame sends the help instance
// HM_HELP_INDEX and friends for the SC_HELP* system commands.
#pragma once

#include "pmwin.h"

namespace pm::win {

void SetFrameHelpInstance(HWND hwndFrame, HWND hwndHelp);  // hwndHelp 0 ends the association
HWND QueryFrameHelpInstance(HWND hwndFrame);

}  // namespace pm::win
