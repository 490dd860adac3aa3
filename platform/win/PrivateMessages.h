// The platform's private messages, sent and posted to its own windows, in
// ranges of their own above WM_USER so that they meet no program's. A
// program's private messages start at WM_USER and stay below these.
#pragma once

#include "pmwin.h"

namespace pm::win {

// The Workplace Shell module: the desktop window and the lockup window.
inline constexpr ULONG kMsgWorkplaceFirst = WM_USER + 0x0D00;
inline constexpr ULONG kMsgLoadBackground = kMsgWorkplaceFirst + 0;      // desktop: read and show the background
inline constexpr ULONG kMsgCheckLockupPicture = kMsgWorkplaceFirst + 1;  // lockup window: look at the picture again

// The host module's window (wp/HostSession.h): what its watcher thread posts.
inline constexpr ULONG kMsgHostFirst = WM_USER + 0x0D80;
inline constexpr ULONG kMsgHostLocked = kMsgHostFirst + 0;           // the host session was locked; mp1 says how
inline constexpr ULONG kMsgHostCheckBackground = kMsgHostFirst + 1;  // look at the background file again

// The system's events from other processes on the prefix (dos/SystemBus.h),
// posted to the desktop window by the rendezvous thread; mp1 is a
// heap-allocated pm::dos::BusRecord the handler frees, mp2 the connection
// to answer on (or -1).
inline constexpr ULONG kMsgSystemFirst = WM_USER + 0x0E00;
inline constexpr ULONG kMsgSystemLockup = kMsgSystemFirst + 0;
inline constexpr ULONG kMsgSystemUnlock = kMsgSystemFirst + 1;
inline constexpr ULONG kMsgSystemBackground = kMsgSystemFirst + 2;
inline constexpr ULONG kMsgSystemProgram = kMsgSystemFirst + 3;
inline constexpr ULONG kMsgSystemSwitchTo = kMsgSystemFirst + 4;
inline constexpr ULONG kMsgSystemLast = kMsgSystemFirst + 0xFF;

}  // namespace pm::win
