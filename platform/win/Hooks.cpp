// Hooks: a list per process. A system-wide hook (no queue) must name the
// module that holds its procedure, as on PM.
#include "InputHooks.h"

#include "win/Hooks.h"

#include <algorithm>

#include "AnchorBlock.h"
#include "Errors.h"
#include "Queue.h"

namespace pm::win {
namespace {

// Guards g_hooks. It is not held while a hook procedure runs, and WinSetHook lets go of g_lock
// before taking it, so the two locks never nest here.
std::mutex g_hookLock;
std::vector<HookEntry> g_hooks;

bool Same(const HookEntry& a, const HookEntry& b) {
    return a.hab == b.hab && a.hmq == b.hmq && a.iHook == b.iHook && a.pfn == b.pfn && a.hmod == b.hmod;
}

bool KnownType(LONG iHook) {
    switch (iHook) {
    case HK_SENDMSG:
    case HK_INPUT:
    case HK_MSGFILTER:
    case HK_HELP:
    case HK_LOCKUP: return true;
    default: return false;
    }
}

}  // namespace

// Returns a copy, newest hook first, so that a hook procedure can itself call WinSetHook or
// WinReleaseHook without deadlocking on g_hookLock. Such a change shows from the next query on,
// not in the walk under way.
std::vector<HookEntry> QueryHooks(LONG iHook) {
    std::lock_guard lock(g_hookLock);
    std::vector<HookEntry> out;
    for (const HookEntry& h : g_hooks)
        if (h.iHook == iHook) out.push_back(h);
    return out;
}

void CallLockupHooks(HWND hwndLockupFrame) {
    for (const HookEntry& h : QueryHooks(HK_LOCKUP)) reinterpret_cast<PFNLOCKUPHOOK>(h.pfn)(h.hab, hwndLockupFrame);
}

bool CallInputHooks(HAB hab, QMSG* qmsg, ULONG fs) {
    std::vector<HookEntry> hooks = QueryHooks(HK_INPUT);
    if (hooks.empty()) return false;
    Queue* q = CurrentQueue();
    for (const HookEntry& h : hooks) {
        // A hook set for a queue runs only on the thread that has that queue; one with no queue
        // runs on any thread, even one without a queue.
        if (h.hmq != NULLHANDLE && (!q || q->hmq != h.hmq)) continue;
        // The first procedure to return TRUE ends the walk, so hooks set earlier do not see the
        // message.
        if (reinterpret_cast<PFNINPUTHOOK>(h.pfn)(hab, qmsg, fs)) return true;
    }
    return false;
}

}  // namespace pm::win

using namespace pm::win;

PMAPI BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod) {
    if (!KnownType(iHook) || !pfnHook) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hmq == NULLHANDLE && hmod == NULLHANDLE) {
        // A hook for the whole system has to live in a module.
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hmq != NULLHANDLE) {
        std::lock_guard lock(g_lock);
        if (!QueueFromHandle(hmq)) {
            SetError(PMERR_INVALID_HMQ);
            return FALSE;
        }
    }
    std::lock_guard lock(g_hookLock);
    g_hooks.insert(g_hooks.begin(), HookEntry{hab, hmq, iHook, pfnHook, hmod});
    return TRUE;
}

PMAPI BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod) {
    const HookEntry key{hab, hmq, iHook, pfnHook, hmod};
    std::lock_guard lock(g_hookLock);
    // All five values must match those given to WinSetHook. A hook set twice has two entries, and
    // each call removes one.
    auto it = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const HookEntry& h) { return Same(h, key); });
    if (it == g_hooks.end()) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    g_hooks.erase(it);
    return TRUE;
}
