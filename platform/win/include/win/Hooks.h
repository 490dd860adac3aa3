// Hooks set with WinSetHook, as the rest of the platform calls them.
#pragma once

#include <vector>

#include "pmwin.h"

namespace pm::win {

// Calls every lockup hook once with its anchor block and the lockup frame;
// the Workplace Shell module calls this at every lockup.
void CallLockupHooks(HWND hwndLockupFrame);

struct HookEntry {
    HAB hab;
    HMQ hmq;  // NULLHANDLE for a system-wide hook
    LONG iHook;
    PFN pfn;
    HMODULE hmod;
};

// The hooks of one type, most recently set first (the Help Manager reads HK_HELP).
std::vector<HookEntry> QueryHooks(LONG iHook);

// Input hooks: BOOL EXPENTRY InputHook(HAB hab, PQMSG pqmsg, ULONG fs);
// TRUE swallows the message.
using PFNINPUTHOOK = BOOL(EXPENTRY*)(HAB, PQMSG, ULONG);

}  // namespace pm::win
