// Hooks: their kinds, the lockup hook's procedure, and setting and releasing them.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

#define HK_SENDMSG 0
#define HK_INPUT 1
#define HK_MSGFILTER 2
#define HK_HELP 5
#define HK_LOCKUP 23

// Lockup hook procedure: called at every lockup with an anchor block and the
// lockup frame window.
using PFNLOCKUPHOOK = BOOL(EXPENTRY*)(HAB hab, HWND hwndLocalLockupFrame);

// Hooks
PMAPI BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
PMAPI BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
