// TAMHOOK, the lockup hook library: what the program imports from it.
#pragma once

#include <os2.h>

// Sets (fInstall TRUE) or releases (FALSE) the system-wide lockup hook. While
// it is set, every lockup of the system posts WM_COMMAND 418 (mp1 418, mp2 0)
// to hwnd. Returns the result of WinSetHook or WinReleaseHook; FALSE when the
// library could not obtain its own module handle, in which case nothing
// changed.
extern "C" BOOL EXPENTRY WPSHook(HWND hwnd, BOOL fInstall);
