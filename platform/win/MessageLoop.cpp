// The message loop: WinGetMsg, WinPeekMsg, and letting virtual time pass.
//
// WinGetMsg looks, in this order, at: messages sent from other threads
// (handled on the spot), posted messages, input, WM_PAINT for an invalid
// window, and a due timer. When there is nothing, it asks the idle source
// (win/Input.h) and otherwise waits for a wake-up or, on the real clock, for
// the next timer. An ending signal (win/EndProgram.h) closes the thread's main
// frame before it looks.
#include "MessageLoop.h"

#include <deque>
#include <vector>

#include "dos/Clock.h"
#include "AnchorBlock.h"
#include "Classes.h"
#include "Errors.h"
#include "Handles.h"
#include "InputHooks.h"
#include "MessageQueue.h"
#include "Paint.h"
#include "MousePointer.h"
#include "Queue.h"
#include "Timers.h"
#include "TranslateInput.h"
#include "Tree.h"
#include "Window.h"
#include "win/EndProgram.h"
#include "win/Input.h"

namespace pm::win {
namespace {

bool MatchesWindow(HWND hwndMsg, HWND hwndFilter) {
    if (hwndFilter == NULLHANDLE) return true;
    if (hwndMsg == hwndFilter) return true;
    Window* w = Find(hwndMsg);
    Window* f = Find(hwndFilter);
    return w && f && IsDescendant(w, f);
}

bool TakeFrom(std::deque<QMSG>& dq, HWND hwndFilter, ULONG first, ULONG last, QMSG* out, bool remove) {
    for (auto it = dq.begin(); it != dq.end(); ++it) {
        if (!InFilter(it->msg, first, last) || !MatchesWindow(it->hwnd, hwndFilter)) continue;
        *out = *it;
        if (remove) dq.erase(it);
        return true;
    }
    return false;
}

bool Retrieve(Queue* q, QMSG* out, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
    ProcessSent(q);
    {
        std::lock_guard lock(g_lock);
        if (TakeFrom(q->posted, hwndFilter, first, last, out, remove)) return true;
    }
    for (bool more = true; more; more = TranslateNextInput()) {
        std::lock_guard lock(g_lock);
        if (TakeFrom(q->input, hwndFilter, first, last, out, remove)) return true;
    }
    if (InFilter(WM_PAINT, first, last)) {
        if (Window* w = FindPaintWindow(q, hwndFilter)) {
            // WM_PAINT stays until the window is validated (WinBeginPaint).
            *out = QMSG{w->hwnd, WM_PAINT, nullptr, nullptr, clock::TickMs(), PointerPos(), 0};
            return true;
        }
    }
    return TakeDueTimer(q, hwndFilter, first, last, out, remove);
}

// Before WinGetMsg reports WM_QUIT, the clients of the thread's top-level
// frames are told to save their state.
void SaveApplications(Queue* q) {
    std::vector<HWND> clients;
    for (Window* top : Desktop()->children)
        if (top->queue == q && IsFrame(top))
            if (Window* client = ChildWithId(top, FID_CLIENT)) clients.push_back(client->hwnd);
    for (HWND h : clients)
        if (Window* c = Find(h)) Send(c, WM_SAVEAPPLICATION, nullptr, nullptr);
}

// What WinGetMsg and WinPeekMsg do with a message they take out of the queue.
bool Deliver(Queue* q, QMSG* m) {
    if (!CallInputHooks(q->hab->hab, m, PM_REMOVE)) {
        if (m->msg == WM_CHAR && m->hwnd) {
            // Accelerators: the focus window hands the key up to its frame,
            // which may turn the message into a command in place.
            if (Window* w = Find(m->hwnd)) Send(w, WM_TRANSLATEACCEL, MPFROMP(m), nullptr);
        }
        return true;
    }
    return false;  // a hook swallowed it
}

Queue* CallerQueue(HAB hab) {
    Queue* q = CurrentQueue();
    if (!q) {
        SetError(PMERR_NO_MSG_QUEUE);
        return nullptr;
    }
    (void)hab;
    return q;
}

}  // namespace

int LetTimePass(int64_t ms) {
    Queue* q = CurrentQueue();
    if (!q) return 0;
    HAB hab = q->hab->hab;
    int dispatched = 0;
    auto pump = [&] {
        QMSG m;
        // Bounded, so a window that never validates itself cannot hang the driver.
        for (int n = 0; n < 100000 && WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE); ++n) {
            if (m.msg == WM_QUIT) {
                // Leave WM_QUIT for the program's own loop.
                WinPostQueueMsg(q->hmq, WM_QUIT, m.mp1, m.mp2);
                break;
            }
            WinDispatchMsg(hab, &m);
            ++dispatched;
        }
    };
    pump();
    bool stalled = false;
    while (ms > 0 && clock::IsVirtual()) {
        int64_t step;
        {
            std::lock_guard lock(g_lock);
            step = MsUntilNextTimer(q);
        }
        if (step < 0 || step > ms) step = ms;
        // A timer that stays due after a pump (the pump stopped at WM_QUIT)
        // must not hold time still.
        if (step == 0 && stalled) step = 1;
        stalled = step == 0;
        clock::AdvanceVirtual(step);
        ms -= step;
        pump();
    }
    return dispatched;
}

}  // namespace pm::win

using namespace pm::win;

PMAPI BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
    Queue* q = CallerQueue(hab);
    if (!q || !pqmsg) return FALSE;
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard lock(g_lock);
            seen = g_wakeCount;
        }
        CheckEndRequests(q);
        if (Retrieve(q, pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, true)) {
            if (!Deliver(q, pqmsg)) continue;
            if (pqmsg->msg == WM_QUIT) {
                SaveApplications(q);
                return FALSE;
            }
            return TRUE;
        }
        int64_t msUntil;
        {
            std::lock_guard lock(g_lock);
            msUntil = MsUntilNextTimer(q);
        }
        if (IdleSource* idle = QueryIdleSource(); idle && idle->OnIdle(msUntil)) continue;
        std::unique_lock lock(g_lock);
        if (g_wakeCount != seen || !q->sent.empty()) continue;
        if (!pm::clock::IsVirtual() && msUntil >= 0)
            g_wake.wait_for(lock, std::chrono::milliseconds(msUntil), [&] { return g_wakeCount != seen; });
        else
            g_wake.wait(lock, [&] { return g_wakeCount != seen; });
    }
}

PMAPI BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                               ULONG fl) {
    Queue* q = CallerQueue(hab);
    if (!q || !pqmsg) return FALSE;
    const bool remove = (fl & PM_REMOVE) != 0;
    while (Retrieve(q, pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, remove)) {
        if (!remove || Deliver(q, pqmsg)) return TRUE;
    }
    return FALSE;
}
