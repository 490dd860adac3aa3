// Alt+Tab and Alt+Esc: going to the next window of the system.
#pragma once

#include "pmwin.h"

namespace pm::win::frame {

// Sends the frame, with the frames that own it and those it owns, behind the
// other windows and makes the next one active (the dialog that disabled it,
// when there is one). Nothing happens when there is no other window.
void ActivateNextWindow(HWND hwndFrame);

}  // namespace pm::win::frame
