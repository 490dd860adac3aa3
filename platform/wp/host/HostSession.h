// The host session and the platform's lockup: with host_lock on, a lockup
// of the host session (logind's Lock signal for our session or its
// LockedHint turning true, on the system bus; a screen saver's
// ActiveChanged(true) on the session bus) locks the platform's system, and a
// lockup started inside the platform asks logind to lock the session.
//
// The buses are watched through sd-bus on a thread of their own, which
// posts to a window of the host module on the thread that made it; the
// lockup itself runs there. For tests the buses and the session are named
// by PM_HOST_SYSTEM_BUS, PM_HOST_SESSION_BUS (D-Bus addresses) and
// PM_HOST_SESSION_ID; otherwise they are the machine's buses and
// XDG_SESSION_ID (else the session logind gives our process).
#pragma once

#include <string>

#include "pmwin.h"
#include "win/PrivateMessages.h"

namespace pm::wp {

// Starts the watcher when host_lock is on and it is not running yet; the
// desktop calls it once its window exists. Its window belongs to the
// calling thread, which must have a message queue. False, with the reason
// on stderr, when the buses cannot be reached.
bool StartHostSession();
// Stops the watcher and waits for its thread.
void StopHostSession();
bool HostSessionRunning();

// Whether host_lock is on.
bool HostLockWanted();

// Asks logind (on the watcher's thread) to lock our session; a refusal is
// reported once on stderr.
void RequestHostLock();

// Whether the lockup now beginning was started by the host; Take clears it.
bool HostStartedLockup();
bool TakeHostStartedLockup();

// The host module's window (an object window of the calling thread, made
// on the first call) and what it is posted.
HWND HostWindow();
inline constexpr ULONG kHostMsgLocked = win::kMsgHostLocked;
inline constexpr ULONG kHostMsgCheckBackground = win::kMsgHostCheckBackground;
inline constexpr ULONG kHostMsgHandedOver = win::kMsgHostHandedOver;

// How the host told of its lockup (mp1 of kHostMsgLocked).
enum HostLockSource : LONG {
    kHostLockSignal = 1,   // logind's Lock signal for our session
    kHostLockedHint = 2,   // our session's LockedHint turned true
    kHostScreenSaver = 3,  // ActiveChanged(true) of org.freedesktop.ScreenSaver; + 1 gnome, + 2 mate,
                           // + 3 cinnamon, + 4 xfce
};
// The host window's handling of a background check (HostDesktop.cpp).
void CheckBackgroundForHost();

}  // namespace pm::wp
