/*
 * Holds one process-wide hook that WhileBusy runs on the calling thread; with none set it does
 * nothing.
 */
#include "dos/Busy.h"

#include <atomic>

namespace pm::dos {

namespace {

std::atomic<BusyHook> g_hook{nullptr};

}  // namespace

BusyHook SetBusyHook(BusyHook hook) { return g_hook.exchange(hook); }

void WhileBusy() {
    // One load serves test and call, so a concurrent SetBusyHook(nullptr) cannot clear the pointer
    // in between.
    if (BusyHook hook = g_hook.load()) hook();
}

bool BusyHookSet() { return g_hook.load() != nullptr; }

}  // namespace pm::dos
