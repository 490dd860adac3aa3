// Anchor blocks, message queues and the start of the window system: the
// display, the desktop window (the root, the size of the screen) and the
// object window (the root of windows that are never shown).
#include <malloc.h>

#include <map>
#include <mutex>

#include "display/Display.h"
#include "dos/InfoBlocks.h"
#include "dos/Prefix.h"
#include "Core.h"
#include "win/EndProgram.h"
#include "DisplaySink.h"
#include "SystemClasses.h"

namespace pm::win {

MRESULT EXPENTRY DesktopWndProc(HWND, ULONG, MPARAM, MPARAM);  // Desktop.cpp
MRESULT EXPENTRY ObjectWndProc(HWND, ULONG, MPARAM, MPARAM);   // Desktop.cpp

namespace {

constexpr LONG kDefaultQueueSize = 10;  // PM's default when WinCreateMsgQueue is given 0

std::map<HAB, std::unique_ptr<AnchorBlock>> g_habs;  // guarded by g_lock
std::map<HMQ, std::unique_ptr<Queue>> g_queues;      // guarded by g_lock
HAB g_nextHab = 1;
HMQ g_nextHmq = 1;
thread_local AnchorBlock* t_hab = nullptr;

WindowClass g_desktopClass{"#32766", nullptr, CS_CLIPCHILDREN, 0};
WindowClass g_objectClass{"#32767", nullptr, 0, 0};

// What the process block reports for a process of the window system.
constexpr ULONG kPresentationManagerProgram = 3;

Window* MakeRoot(WindowClass* cls, PFNWP pfn, LONG cx, LONG cy, ULONG style) {
    auto* w = new Window;
    cls->pfn = pfn;
    w->cls = cls;
    w->pfn = pfn;
    w->style = style;
    w->cx = cx;
    w->cy = cy;
    w->createDone = true;
    AllocHandle(w);
    return w;
}

}  // namespace

bool EnsureSystem() {
    if (Desktop()) return true;
    // Whole pictures of the screen's size (8 MB at 1920 x 1080) come and go
    // as the desktop's picture changes. The C library would raise its
    // threshold for mapping a block of its own to the size of the largest
    // block freed, and then keep every later picture in its heaps, which it
    // seldom gives back: a program that had installed two pictures held the
    // first one's memory too. A fixed threshold (its usual starting value)
    // gives every large block back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (!display::IsOpen()) {
        RegisterDisplaySink();
        if (!display::Open()) return false;
        // The script, if any, becomes the loop's idle source first; a host
        // window's source then calls it in turn.
        StartAutomation();
        display::StartInput();
    }
    Window* desktop = MakeRoot(&g_desktopClass, DesktopWndProc, display::ScreenWidth(), display::ScreenHeight(),
                               WS_VISIBLE | WS_CLIPCHILDREN);
    Window* object = MakeRoot(&g_objectClass, ObjectWndProc, 0, 0, 0);
    SetDesktop(desktop, object);
    InvalidateWindowRect(desktop, nullptr, false);
    return true;
}

AnchorBlock* CurrentAnchorBlock() { return t_hab; }
Queue* CurrentQueue() { return t_hab ? t_hab->queue : nullptr; }

Queue* QueueFromHandle(HMQ hmq) {
    auto it = g_queues.find(hmq);
    return it == g_queues.end() ? nullptr : it->second.get();
}

std::vector<Queue*> AllQueues() {
    std::vector<Queue*> out;
    for (auto& [h, q] : g_queues) out.push_back(q.get());
    return out;
}

}  // namespace pm::win

using namespace pm::win;

PMAPI HAB APIENTRY WinInitialize(ULONG) {
    if (t_hab) {
        ++t_hab->initCount;
        return t_hab->hab;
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
    {
        std::lock_guard lock(g_lock);
        ab->hab = g_nextHab++;
        t_hab = ab.get();
        g_habs[ab->hab] = std::move(ab);
    }
    RegisterSystemClasses();
    return t_hab->hab;
}

PMAPI BOOL APIENTRY WinTerminate(HAB hab) {
    if (!t_hab || (hab != NULLHANDLE && hab != t_hab->hab)) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (--t_hab->initCount > 0) return TRUE;
    if (t_hab->queue) WinDestroyMsgQueue(t_hab->queue->hmq);
    std::lock_guard lock(g_lock);
    g_habs.erase(t_hab->hab);
    t_hab = nullptr;
    return TRUE;
}

PMAPI HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
    Window* w = Check(hwnd);
    if (!w) return NULLHANDLE;
    if (w->queue && w->queue->hab) return w->queue->hab->hab;
    // The desktop and object windows belong to no queue: answer the caller's.
    return t_hab ? t_hab->hab : NULLHANDLE;
}

PMAPI HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg) {
    if (!t_hab || (hab != NULLHANDLE && hab != t_hab->hab)) {
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    if (t_hab->queue) {
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    if (cmsg < 0) {
        SetError(PMERR_QUEUE_TOO_LARGE);
        return NULLHANDLE;
    }
    auto q = std::make_unique<Queue>();
    q->hab = t_hab;
    q->thread = std::this_thread::get_id();
    q->limit = size_t(cmsg == 0 ? kDefaultQueueSize : cmsg);
    // A signal that came before the queue was there is not its business.
    q->endRequestsSeen = EndRequests();
    HMQ hmq = NULLHANDLE;
    {
        std::lock_guard lock(g_lock);
        q->hmq = g_nextHmq++;
        t_hab->queue = q.get();
        // The first queue paints the desktop.
        if (Desktop() && !Desktop()->queue) Desktop()->queue = q.get();
        hmq = q->hmq;
        g_queues[hmq] = std::move(q);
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
    g_queues.erase(hmq);
    return TRUE;
}
