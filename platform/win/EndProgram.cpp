// Closing a program's main frame, and the signals that ask for it.
//
// A signal handler may do almost nothing: it writes the signal's number into
// a pipe. A watcher thread reads the pipe, counts the request and wakes the
// message loops; each queue's own thread then closes its main frame the next
// time it looks for a message, in a nested modal loop too. The program then
// ends as when its user closes it: WM_CLOSE, WM_QUIT, WM_SAVEAPPLICATION and
// whatever the program does after its loop.
#include "win/EndProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "AnchorBlock.h"
#include "Classes.h"
#include "Handles.h"
#include "Queue.h"
#include "Tree.h"
#include "Window.h"
#include "win/Input.h"
#include "win/SwitchList.h"

namespace pm::win {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
std::atomic<uint64_t> g_requests{0};
std::atomic<int> g_interrupts{0};  // lock-free, so the handler may touch it

void OnEndSignal(int sig) {
    const int saved = errno;
    // A second Ctrl+C while the program is still ending (a command that does
    // not return, say) ends it at once, as the terminal's user insists.
    if (sig == SIGINT && g_interrupts.fetch_add(1) > 0) {
        ::signal(SIGINT, SIG_DFL);
        ::raise(SIGINT);
    }
    const unsigned char b = static_cast<unsigned char>(sig);
    if (::write(g_pipe[1], &b, 1) < 0) {
        // A full pipe already holds a request: nothing is lost.
    }
    errno = saved;
}

void WatchEndSignals() {
    for (;;) {
        unsigned char b = 0;
        const ssize_t n = ::read(g_pipe[0], &b, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        g_requests.fetch_add(1);
        WakeMessageLoop();
    }
}

bool OwnedByQueue(HWND hwnd, const Queue* q) {
    const Window* w = Find(hwnd);
    return w && w->queue == q;
}

bool Visible(const Window* w) {
    for (; w && w != Desktop(); w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return w != nullptr;
}

// The thread's main frame, or 0. The tree is the calling thread's to read:
// only the queue's own thread calls this.
HWND MainFrameOf(const Queue* q) {
    // The frame the program put in the Window List; other frames (a settings
    // window, say) close without ending the program.
    for (const SwitchEntry& entry : SwitchEntries())
        if (OwnedByQueue(entry.control.hwnd, q) && WinIsWindowVisible(entry.control.hwnd)) return entry.control.hwnd;
    for (Window* top : Desktop()->children)
        if (top->queue == q && IsFrame(top) && top->hwndOwner == NULLHANDLE && Visible(top) &&
            ChildWithId(top, FID_CLIENT))
            return top->hwnd;
    return NULLHANDLE;
}

}  // namespace

void CloseMainFrame() {
    Queue* q = CurrentQueue();
    if (!q) return;
    if (const HWND hwndFrame = MainFrameOf(q)) {
        WinPostMsg(hwndFrame, WM_CLOSE, MPVOID, MPVOID);
        return;
    }
    WinPostQueueMsg(q->hmq, WM_QUIT, MPVOID, MPVOID);
}

void InstallEndSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        // The reading end blocks; only the handler's writes must not.
        ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) & ~O_NONBLOCK);
        std::thread(WatchEndSignals).detach();
        for (int sig : kEndSignals) {
            struct sigaction old {};
            ::sigaction(sig, nullptr, &old);
            if (old.sa_handler == SIG_IGN) continue;  // started under nohup, or in the background
            struct sigaction sa {};
            sa.sa_handler = OnEndSignal;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESTART;
            ::sigaction(sig, &sa, nullptr);
        }
    });
}

uint64_t EndRequests() { return g_requests.load(); }

void CheckEndRequests(Queue* q) {
    const uint64_t requests = EndRequests();
    if (q->endRequestsSeen == requests) return;
    q->endRequestsSeen = requests;
    CloseMainFrame();
}

}  // namespace pm::win
