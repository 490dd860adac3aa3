// The platform's private messages and window words, all in one place.
//
// Messages below WM_USER are the system's: PM's own end well below 0x0C00,
// and the platform keeps 0x0C00..0x0FFF for the messages its modules send
// and post to their own windows, each module a range of its own. A program's
// messages start at WM_USER (0x1000), so none of these can meet them.
#pragma once

#include "pmwin.h"

namespace pm::win {

// Help requests of the window manager, sent to a help instance's window
// (the help module's object window); each returns TRUE when help was shown
// or the request was handled, FALSE when the instance could do nothing.
inline constexpr ULONG kMsgHelpFirst = 0x0C00;
// mp1 the frame, mp2 the focus window: help on the focus window in the frame.
inline constexpr ULONG kMsgHelpForFrame = kMsgHelpFirst + 0;
// mp1 the menu's owner, mp2 the item id (low 16 bits): F1 on a menu item.
inline constexpr ULONG kMsgHelpForMenuItem = kMsgHelpFirst + 1;
// mp1 the box's owner, mp2 the box's window id: the Help button of a box.
inline constexpr ULONG kMsgHelpForMessageBox = kMsgHelpFirst + 2;
inline constexpr ULONG kMsgHelpLast = kMsgHelpFirst + 0x7F;

// The Workplace Shell module: the desktop window and the lockup window.
inline constexpr ULONG kMsgWorkplaceFirst = 0x0D00;
inline constexpr ULONG kMsgLoadBackground = kMsgWorkplaceFirst + 0;      // desktop: read and show the background
inline constexpr ULONG kMsgCheckLockupPicture = kMsgWorkplaceFirst + 1;  // lockup window: look at the picture again
inline constexpr ULONG kMsgBackgroundReady = kMsgWorkplaceFirst + 2;     // desktop: the loader's picture is ready
inline constexpr ULONG kMsgBackgroundKept = kMsgWorkplaceFirst + 3;      // desktop: the shown picture is kept

// The host module's window (wp/HostSession.h): what its watcher thread posts.
inline constexpr ULONG kMsgHostFirst = 0x0D80;
inline constexpr ULONG kMsgHostLocked = kMsgHostFirst + 0;           // the host session was locked; mp1 says how
inline constexpr ULONG kMsgHostCheckBackground = kMsgHostFirst + 1;  // look at the background file again
inline constexpr ULONG kMsgHostHandedOver = kMsgHostFirst + 2;       // a hand-over to the host ended; mp1 its number

// The system's events from other processes on the prefix (dos/SystemBus.h),
// posted to the desktop window by the rendezvous thread; mp1 is a
// heap-allocated pm::dos::BusRecord the handler frees, mp2 the connection
// to answer on (or -1).
inline constexpr ULONG kMsgSystemFirst = 0x0E00;
inline constexpr ULONG kMsgSystemLockup = kMsgSystemFirst + 0;
inline constexpr ULONG kMsgSystemUnlock = kMsgSystemFirst + 1;
inline constexpr ULONG kMsgSystemBackground = kMsgSystemFirst + 2;
inline constexpr ULONG kMsgSystemProgram = kMsgSystemFirst + 3;
inline constexpr ULONG kMsgSystemSwitchTo = kMsgSystemFirst + 4;
inline constexpr ULONG kMsgSystemLast = kMsgSystemFirst + 0xFF;

static_assert(kMsgSystemLast < WM_USER, "the platform's messages stay below the programs' own");

// The class of the help module's instance windows (object windows): the
// window manager finds the newest instance among them.
inline constexpr char kHelpInstanceClass[] = "HelpInstance";

// Window words the platform keeps for every window, beyond PM's QWL_* ones.
// The help instance a window is associated with (WinAssociateHelpInstance);
// the window manager finds a window's instance through it.
inline constexpr LONG kQwlHelpInstance = -0x0C00;

}  // namespace pm::win
