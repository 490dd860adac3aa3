// Window timers. Each queue keeps its timers with the time they fall due on
// a 64-bit extension of the platform clock, so a period with all bits set
// lies about 49 days ahead and never wraps into firing early. A due timer
// makes one WM_TIMER when the queue has nothing else; missed periods do not
// pile up.
#include <algorithm>

#include "dos/Clock.h"
#include "AnchorBlock.h"
#include "Errors.h"
#include "Handles.h"
#include "MessageQueue.h"
#include "Queue.h"
#include "MousePointer.h"
#include "Tree.h"
#include "Window.h"
#include "Timers.h"

namespace pm::win {
namespace {

int64_t g_lastTick = -1;  // guarded by g_lock
int64_t g_epoch = 0;

Timer* FindTimer(Queue* q, HWND hwnd, ULONG id) {
    for (Timer& t : q->timers)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

bool WindowMatches(HWND hwnd, HWND filter) {
    if (!filter || hwnd == filter) return true;
    Window* w = Find(hwnd);
    Window* f = Find(filter);
    return w && f && IsDescendant(w, f);
}

}  // namespace

int64_t Now64() {
    // TickMs wraps after 49 days; count the wraps. Caller holds g_lock or is
    // the only thread asking.
    const int64_t tick = clock::TickMs();
    if (g_lastTick >= 0 && tick < g_lastTick && g_lastTick - tick > 0x80000000LL) g_epoch += 0x100000000LL;
    g_lastTick = tick;
    return g_epoch + tick;
}

int64_t MsUntilNextTimer(Queue* q) {
    if (q->timers.empty()) return -1;
    const int64_t now = Now64();
    int64_t best = INT64_MAX;
    for (const Timer& t : q->timers) best = std::min(best, t.due);
    return std::max<int64_t>(0, best - now);
}

bool TakeDueTimer(Queue* q, HWND hwndFilter, ULONG first, ULONG last, QMSG* out, bool remove) {
    if (!InFilter(WM_TIMER, first, last)) return false;
    std::lock_guard lock(g_lock);
    const int64_t now = Now64();
    Timer* due = nullptr;
    for (Timer& t : q->timers)
        if (t.due <= now && WindowMatches(t.hwnd, hwndFilter) && (!due || t.due < due->due)) due = &t;
    if (!due) return false;
    *out = QMSG{due->hwnd, WM_TIMER, MPFROMLONG(due->id), nullptr, clock::TickMs(), PointerPos(), 0};
    if (remove) {
        due->due += due->period;
        if (due->due <= now) due->due = now + std::max<ULONG>(due->period, 1);
    }
    return true;
}

}  // namespace pm::win

using namespace pm::win;

PMAPI ULONG APIENTRY WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    Queue* q = nullptr;
    if (hwnd != NULLHANDLE) {
        Window* w = Check(hwnd);
        if (!w) return 0;
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    if (!q) {
        SetError(PMERR_NO_MSG_QUEUE);
        return 0;
    }
    std::lock_guard lock(g_lock);
    if (idTimer == 0 || hwnd == NULLHANDLE) {
        // A new id of the system's range, unused on this window.
        do {
            idTimer = q->nextTimerId++;
            if (q->nextTimerId >= 0xFF00) q->nextTimerId = TID_USERMAX + 1;
        } while (FindTimer(q, hwnd, idTimer));
    }
    const int64_t due = Now64() + int64_t(dtTimeout);
    if (Timer* t = FindTimer(q, hwnd, idTimer)) {
        t->period = dtTimeout;
        t->due = due;
    } else {
        q->timers.push_back(Timer{hwnd, idTimer, dtTimeout, due});
    }
    ++g_wakeCount;
    g_wake.notify_all();
    return idTimer;
}

PMAPI BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
    Queue* q = nullptr;
    if (hwnd != NULLHANDLE) {
        Window* w = Check(hwnd);
        if (!w) return FALSE;
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    if (!q) return FALSE;
    std::lock_guard lock(g_lock);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
    if (it == q->timers.end()) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    q->timers.erase(it);
    return TRUE;
}
