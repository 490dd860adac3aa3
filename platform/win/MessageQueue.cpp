// Sending, posting and the message loop.
//
// WinGetMsg looks, in this order, at: messages sent from other threads
// (handled on the spot), posted messages, input, WM_PAINT for an invalid
// window, and a due timer. When there is nothing, it asks the idle source
// (win/Input.h) and otherwise waits for a wake-up or, on the real clock, for
// the next timer. An ending signal (win/EndProgram.h) closes the thread's main
// frame before it looks.
#include <algorithm>
#include <atomic>

#include "dos/Clock.h"
#include "Core.h"
#include "win/EndProgram.h"
#include "win/Input.h"

namespace pm::win {

struct SentMessage {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    MRESULT result = nullptr;
    bool done = false;
};

namespace {

IdleSource* g_idle = nullptr;

void BumpWake() {
    ++g_wakeCount;
    g_wake.notify_all();
    if (g_idle) g_idle->Wake();
}

// Handles what other threads sent to windows of this queue.
void ProcessSent(Queue* q) {
    for (;;) {
        SentMessage* sm;
        {
            std::lock_guard lock(g_lock);
            if (q->sent.empty()) return;
            sm = q->sent.front();
            q->sent.pop_front();
        }
        Window* w = Find(sm->hwnd);
        MRESULT r = w ? w->pfn(sm->hwnd, sm->msg, sm->mp1, sm->mp2) : nullptr;
        std::lock_guard lock(g_lock);
        sm->result = r;
        sm->done = true;
        BumpWake();
    }
}

MRESULT SendToOtherThread(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SentMessage sm{w->hwnd, msg, mp1, mp2};
    Queue* own = CurrentQueue();
    std::unique_lock lock(g_lock);
    w->queue->sent.push_back(&sm);
    BumpWake();
    while (!sm.done) {
        // Keep answering sends to this thread, so two threads sending to each
        // other do not wait forever.
        if (own && !own->sent.empty()) {
            lock.unlock();
            ProcessSent(own);
            lock.lock();
            continue;
        }
        g_wake.wait(lock);
    }
    return sm.result;
}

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

bool InFilter(ULONG msg, ULONG first, ULONG last) {
    if (first == 0 && last == 0) return true;
    if (first <= last) return msg >= first && msg <= last;
    // A reversed range keeps everything outside (last, first).
    return msg >= first || msg <= last;
}

MRESULT Send(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (w->queue && w->queue->thread != std::this_thread::get_id()) return SendToOtherThread(w, msg, mp1, mp2);
    return w->pfn(w->hwnd, msg, mp1, mp2);
}

bool PostToQueue(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool ignoreLimit) {
    // Caller holds g_lock.
    if (!ignoreLimit && q->posted.size() >= q->limit) return false;
    q->posted.push_back(QMSG{hwnd, msg, mp1, mp2, clock::TickMs(), PointerPos(), 0});
    BumpWake();
    return true;
}

void PurgeWindow(HWND hwnd) {
    std::lock_guard lock(g_lock);
    for (Queue* q : AllQueues()) {
        auto gone = [hwnd](const QMSG& m) { return m.hwnd == hwnd; };
        q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), gone), q->posted.end());
        q->input.erase(std::remove_if(q->input.begin(), q->input.end(), gone), q->input.end());
        q->timers.erase(
            std::remove_if(q->timers.begin(), q->timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
            q->timers.end());
    }
}

void SetIdleSource(IdleSource* source) { g_idle = source; }
IdleSource* QueryIdleSource() { return g_idle; }

namespace {
std::atomic<int> g_handedOff{0};
}  // namespace

void BeginHandedOffWork() { ++g_handedOff; }
void EndHandedOffWork() { --g_handedOff; }
bool HandedOffWorkPending() { return g_handedOff.load() > 0; }

void WakeMessageLoop() {
    std::lock_guard lock(g_lock);
    BumpWake();
}

}  // namespace pm::win

using namespace pm::win;

PMAPI MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return nullptr;
    }
    return Send(w, msg, mp1, mp2);
}

PMAPI BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::lock_guard lock(g_lock);
    if (hwnd == NULLHANDLE) {
        // PM posts a message without a window to the caller's own queue.
        Queue* q = CurrentQueue();
        if (!q) {
            SetError(PMERR_NO_MSG_QUEUE);
            return FALSE;
        }
        return PostToQueue(q, NULLHANDLE, msg, mp1, mp2, false);
    }
    Window* w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    Queue* q = w->queue ? w->queue : CurrentQueue();
    if (!q) {
        SetError(PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    return PostToQueue(q, hwnd, msg, mp1, mp2, false);
}

PMAPI BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::lock_guard lock(g_lock);
    Queue* q = QueueFromHandle(hmq);
    if (!q) {
        SetError(PMERR_INVALID_HMQ);
        return FALSE;
    }
    return PostToQueue(q, NULLHANDLE, msg, mp1, mp2, false);
}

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
        if (g_idle && g_idle->OnIdle(msUntil)) continue;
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

PMAPI MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (!pqmsg || pqmsg->hwnd == NULLHANDLE) return nullptr;
    Window* w = Find(pqmsg->hwnd);
    if (!w) return nullptr;  // the window went away while its message waited
    return Send(w, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}
