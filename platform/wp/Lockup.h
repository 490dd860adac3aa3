// The lockup: a locked state that covers the screen with the lockup window
// until it is ended. Every lockup, however it was started, calls the lockup
// hooks once.
//
// The lockup screen shows the picture of the file the desktop's background
// names as the user profile keeps it (read anew at every lockup, since the
// file changes between them, and again when the file changes while locked),
// scaled to fill the screen, over black when there is none or it cannot be
// read. Without a password a click or a key ends the lockup; with one
// (wp/LockupPassword.h) a small field in the middle takes it, and only the
// right password ends the lockup.
#pragma once

#include <string>

#include "gpi/Surface.h"
#include "pmwin.h"
#include "win/PrivateMessages.h"

namespace pm::wp {

// Locks the system: shows the lockup window and calls the lockup hooks.
// While the system is locked a further request changes nothing and calls
// no hook. false when the lockup window cannot be created.
bool LockupSystem(HAB hab);

// A lockup started from outside the program (the host, a test).
bool LockupFromOutside();

// The lockup of another process on the prefix: this process locks too and
// calls its own lockup hooks, without announcing it again.
bool LockupFromSystem();
// The lockup ended in another process: it ends here too.
void UnlockFromSystem();

// Posted to the lockup window: look at the picture file again.
constexpr ULONG kMsgCheckLockupPicture = win::kMsgCheckLockupPicture;

bool IsLocked();
// The lockup window while the system is locked, else NULLHANDLE.
HWND LockupWindow();
// Ends the lockup.
void Unlock();

// While locked: the picture shown (null for plain black), whether a
// password is asked for, and the message under the field ("" for none).
const gpi::Surface* LockupPicture();
bool LockupWantsPassword();
std::string LockupMessage();

// The input hook's part: while locked, keys and clicks meant for any other
// window go to the lockup window instead (the message is changed in place).
// Returns whether it was redirected.
bool RouteInputWhileLocked(QMSG* qmsg);

}  // namespace pm::wp
