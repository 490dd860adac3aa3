// The lockup: a locked state that covers the screen with the lockup window
// until it is ended. Every lockup, however it was started, calls the lockup
// hooks once.
#pragma once

#include "pmwin.h"

namespace pm::wp {

// Locks the system: shows the lockup window and calls the lockup hooks.
// While the system is locked a further request changes nothing and calls
// no hook. false when the lockup window cannot be created.
bool LockupSystem(HAB hab);

// A lockup started from outside the program (the host, a test).
bool LockupFromOutside();

bool IsLocked();
// The lockup window while the system is locked, else NULLHANDLE.
HWND LockupWindow();
// Ends the lockup.
void Unlock();

}  // namespace pm::wp
