// Sent and posted messages per second through the window manager.
#include <benchmark/benchmark.h>

#include "os2.h"

namespace {

ULONG g_cReceived = 0;

MRESULT EXPENTRY CountingWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) {
        ++g_cReceived;
        return (MRESULT)1;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Members are initialised in the order they are declared, so the queue is made on an anchor block
// that exists, and both exist when the constructor's body creates the window.
struct Window {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND hwnd = NULLHANDLE;
    Window() {
        WinRegisterClass(hab, "BenchCounter", CountingWndProc, 0, 4);
        // An object window is never shown, so no painting mixes with the timed messages.
        hwnd = WinCreateWindow(HWND_OBJECT, "BenchCounter", nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr,
                               nullptr);
    }
    ~Window() {
        WinDestroyWindow(hwnd);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
};

void BM_SendMsg(benchmark::State& state) {
    Window w;
    for (auto _ : state) benchmark::DoNotOptimize(WinSendMsg(w.hwnd, WM_USER, MPVOID, MPVOID));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMsg);

// Posts a batch, then takes every message out of the queue and dispatches it.
void BM_PostAndDispatch(benchmark::State& state) {
    Window w;
    const int cBatch = 20;
    QMSG qmsg{};
    for (auto _ : state) {
        for (int i = 0; i < cBatch; ++i) WinPostMsg(w.hwnd, WM_USER, MPVOID, MPVOID);
        // Peeking returns at once on an empty queue, so a lost message would shorten the round
        // instead of blocking it.
        for (int i = 0; i < cBatch; ++i)
            if (WinPeekMsg(w.hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(w.hab, &qmsg);
    }
    // Counts messages, not rounds: 1,000 iterations are 20,000 items.
    state.SetItemsProcessed(state.iterations() * cBatch);
}
BENCHMARK(BM_PostAndDispatch);

}  // namespace

BENCHMARK_MAIN();
