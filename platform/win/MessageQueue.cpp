// Sending and posting messages, dispatching one, and waking the message
// loop (MessageLoop.cpp) when something arrives for it.
#include "MessageQueue.h"

#include <algorithm>
#include <atomic>

#include "dos/Clock.h"
#include "AnchorBlock.h"
#include "Errors.h"
#include "Handles.h"
#include "MousePointer.h"
#include "Queue.h"
#include "Window.h"
#include "win/EndProgram.h"
#include "win/Input.h"

namespace pm::win {

// Sending calls a window's procedure and waits for its result, while posting appends to a queue
// and returns. A send within one thread is a direct call. A send to another thread's window puts a
// pointer to a SentMessage in that thread's queue and blocks until ProcessSent there has filled it
// in. Whatever arrives goes through BumpWake, whose count lets a loop notice something that came
// after it last looked.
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

// Caller holds g_lock, which guards the count. Loops and blocked senders share one condition, so
// all are notified and each rechecks its own state.
void BumpWake() {
    ++g_wakeCount;
    g_wake.notify_all();
    if (g_idle) g_idle->Wake();
}

MRESULT SendToOtherThread(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Lives on this stack while the other queue holds its address, so the function must not return
    // before done is set.
    SentMessage sm{w->hwnd, msg, mp1, mp2};
    Queue* own = CurrentQueue();
    std::unique_lock lock(g_lock);
    w->queue->sent.push_back(&sm);
    BumpWake();
    while (!sm.done) {
        // Keep answering sends to this thread, so two threads sending to each
        // other do not wait forever.
        if (own && !own->sent.empty()) {
            // ProcessSent takes g_lock itself, and the mutex is not recursive.
            lock.unlock();
            ProcessSent(own);
            lock.lock();
            continue;
        }
        g_wake.wait(lock);
    }
    return sm.result;
}

}  // namespace

// Handles what other threads sent to windows of this queue.
void ProcessSent(Queue* q) {
    for (;;) {
        SentMessage* sm;
        {
            std::lock_guard lock(g_lock);
            if (q->sent.empty()) return;
            sm = q->sent.front();
            // Taken off before the call, so a nested ProcessSent, run while the procedure sends
            // onward, does not handle it twice.
            q->sent.pop_front();
        }
        Window* w = Find(sm->hwnd);
        // Runs without g_lock, so the procedure may send and post. If the window is gone the
        // result is null, but the sender is still released.
        MRESULT r = w ? w->pfn(sm->hwnd, sm->msg, sm->mp1, sm->mp2) : nullptr;
        std::lock_guard lock(g_lock);
        // Once done is set and the lock released, the sender may return and the record is gone; sm
        // is not touched after that.
        sm->result = r;
        sm->done = true;
        BumpWake();
    }
}

// 0,0 lets everything through. With first 20 and last 10, messages 5, 10, 20 and 25 pass and 15
// does not.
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
    // Time and pointer position are those of posting, not of retrieval.
    q->posted.push_back(QMSG{hwnd, msg, mp1, mp2, clock::TickMs(), PointerPos(), 0});
    BumpWake();
    return true;
}

void PurgeWindow(HWND hwnd) {
    std::lock_guard lock(g_lock);
    // Looks through all queues because a message for a window without a queue lands in its
    // poster's.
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
// Atomic because the count changes without g_lock.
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
    // A window without a queue gets its messages through the caller's.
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

PMAPI MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
    // Messages without a window, such as those from WinPostQueueMsg, are dropped here; the
    // program's loop must handle them itself.
    if (!pqmsg || pqmsg->hwnd == NULLHANDLE) return nullptr;
    Window* w = Find(pqmsg->hwnd);
    if (!w) return nullptr;  // the window went away while its message waited
    return Send(w, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}
