// What the program and its lockup hook library TAMHOOK share: the export the
// program imports and the notice the hook posts. shell/ and hook/ both
// include this header and neither includes the other's.
#pragma once

#include <os2.h>

// The command the hook posts to the program at every lockup of the system.
#define IDM_LOCKUP_NOTICE 418

// Sets (fInstall TRUE) or releases (FALSE) the system-wide lockup hook. While
// it is set, every lockup of the system posts WM_COMMAND IDM_LOCKUP_NOTICE
// (mp1 IDM_LOCKUP_NOTICE, mp2 0) to hwnd. Returns the result of WinSetHook or
// WinReleaseHook; FALSE when the library could not obtain its own module
// handle, in which case nothing changed.
extern "C" BOOL EXPENTRY WPSHook(HWND hwnd, BOOL fInstall);
