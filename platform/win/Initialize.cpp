// A thread joins the window system and leaves it: WinInitialize gives it an
// anchor block (starting the window system the first time), WinCreateMsgQueue
// its message queue; WinDestroyMsgQueue and WinTerminate take them back.
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dos/InfoBlocks.h"
#include "dos/Prefix.h"
#include "AnchorBlock.h"
#include "Classes.h"
#include "RootWindows.h"
#include "DisplaySink.h"
#include "Errors.h"
#include "Handles.h"
#include "Queue.h"
#include "Window.h"
#include "win/EndProgram.h"

namespace pm::win {
namespace {

constexpr LONG kDefaultQueueSize = 10;  // PM's default when WinCreateMsgQueue is given 0

// What the process block reports for a process of the window system.
constexpr ULONG kPresentationManagerProgram = 3;

}  // namespace
}  // namespace pm::win

using namespace pm::win;

PMAPI HAB APIENTRY WinInitialize(ULONG) {
    AnchorBlock* const current = CurrentAnchorBlock();
    if (current) {
        ++current->initCount;
        return current->hab;
    }
    // The system prefix (drive C and the system profiles) exists before any
    // program runs; EnsurePrefix lays it out the first time.
    if (!pm::dos::EnsurePrefix()) return NULLHANDLE;
    static std::once_flag s_started;
    std::call_once(s_started, pm::dos::EnterStartDirectory);
    if (!EnsureSystem()) return NULLHANDLE;
    pm::dos::SetProgramType(kPresentationManagerProgram);
    auto ab = std::make_unique<AnchorBlock>();
    ab->thread = std::this_thread::get_id();
    ab->initCount = 1;
    AnchorBlock* added;
    {
        std::lock_guard lock(g_lock);
        added = AddAnchorBlock(std::move(ab));
    }
    RegisterSystemClasses();
    return added->hab;
}

PMAPI BOOL APIENTRY WinTerminate(HAB hab) {
    AnchorBlock* const current = CurrentAnchorBlock();
    if (!current || (hab != NULLHANDLE && hab != current->hab)) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (--current->initCount > 0) return TRUE;
    if (current->queue) WinDestroyMsgQueue(current->queue->hmq);
    std::lock_guard lock(g_lock);
    RemoveAnchorBlock();
    return TRUE;
}

PMAPI HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg) {
    AnchorBlock* const current = CurrentAnchorBlock();
    if (!current || (hab != NULLHANDLE && hab != current->hab)) {
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    if (current->queue) {
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    if (cmsg < 0) {
        SetError(PMERR_QUEUE_TOO_LARGE);
        return NULLHANDLE;
    }
    auto q = std::make_unique<Queue>();
    q->hab = current;
    q->thread = std::this_thread::get_id();
    q->limit = size_t(cmsg == 0 ? kDefaultQueueSize : cmsg);
    // A signal that came before the queue was there is not its business.
    q->endRequestsSeen = EndRequests();
    HMQ hmq = NULLHANDLE;
    {
        std::lock_guard lock(g_lock);
        current->queue = q.get();
        // The first queue paints the desktop.
        if (Desktop() && !Desktop()->queue) Desktop()->queue = q.get();
        hmq = AddQueue(std::move(q));
    }
    // From now on Ctrl+C, SIGTERM and SIGHUP close the program's main frame.
    InstallEndSignals();
    // The Workplace Shell's desktop comes with the first queue of the system.
    StartDesktop();
    return hmq;
}

PMAPI BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
    Queue* q;
    {
        std::lock_guard lock(g_lock);
        q = QueueFromHandle(hmq);
    }
    if (!q || q->thread != std::this_thread::get_id()) {
        SetError(PMERR_INVALID_HMQ);
        return FALSE;
    }
    // Windows of the queue go with it, top-level ones first in z-order.
    for (Window* root : {Desktop(), ObjectWindow()}) {
        std::vector<HWND> doomed;
        for (Window* c : root->children)
            if (c->queue == q) doomed.push_back(c->hwnd);
        for (HWND h : doomed) WinDestroyWindow(h);
    }
    std::lock_guard lock(g_lock);
    if (Desktop() && Desktop()->queue == q) Desktop()->queue = nullptr;
    if (q->hab) q->hab->queue = nullptr;
    RemoveQueue(hmq);
    return TRUE;
}
