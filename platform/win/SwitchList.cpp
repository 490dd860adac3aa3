/*
 * Keeps one list of switch entries for the whole process, in the order they were added, behind a
 * single mutex. Entries are removed by the handle that adding gave out; readers get a copy, so
 * they walk it without holding the lock.
 */
#include "win/SwitchList.h"

#include <algorithm>
#include <mutex>

#include "Errors.h"
#include "Handles.h"

namespace pm::win {
namespace {

std::mutex g_switchLock;
std::vector<SwitchEntry> g_entries;
// Starts above NULLHANDLE, which reports failure, and is not wound back on removal.
HSWITCH g_nextSwitch = 1;

}  // namespace

std::vector<SwitchEntry> SwitchEntries() {
    std::lock_guard lock(g_switchLock);
    return g_entries;
}

}  // namespace pm::win

using namespace pm::win;

PMAPI HSWITCH APIENTRY WinAddSwitchEntry(PSWCNTRL pswctl) {
    if (!pswctl) {
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    if (pswctl->hwnd != NULLHANDLE && !Check(pswctl->hwnd)) return NULLHANDLE;
    SWCNTRL c = *pswctl;
    // The copied title may fill its array with no terminator, so the last byte is forced to zero.
    c.szSwtitle[sizeof(c.szSwtitle) - 1] = 0;
    std::lock_guard lock(g_switchLock);
    const HSWITCH hsw = g_nextSwitch++;
    g_entries.push_back(SwitchEntry{hsw, c});
    return hsw;
}

PMAPI ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hsw) {
    std::lock_guard lock(g_switchLock);
    auto it = std::find_if(g_entries.begin(), g_entries.end(), [&](const SwitchEntry& e) { return e.hsw == hsw; });
    if (it == g_entries.end()) {
        SetError(PMERR_INVALID_PARAMETER);
        return 1;
    }
    g_entries.erase(it);
    return 0;
}
