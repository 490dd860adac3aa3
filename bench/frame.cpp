// Frame time of the screen: a full repaint of a 1920 x 1080 screen (every
// window paints, then the display shows the frame), and a list box of
// 100,000 items scrolled a row at a time (only its visible rows are drawn),
// and a change of two rows (the selection moving).
// On the headless display the figures are the drawing alone; with
// PM_DISPLAY=x11 (and a host display, e.g. Xvfb) they include copying the
// damaged part into the window's image and sending it to the X server.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/Display.h"
#include "display/x11/X11Display.h"
#include "os2.h"

namespace {

HAB g_hab = NULLHANDLE;
HWND g_frame = NULLHANDLE, g_list = NULLHANDLE;
constexpr int kItems = 100000;

// Handles everything queued (paints included), then shows the frame.
void Pump() {
    QMSG qmsg;
    while (WinPeekMsg(g_hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(g_hab, &qmsg);
    pm::display::x11::Present();
}

// A screen of 1920 x 1080 with a full-screen frame window whose client is a
// list box of 100,000 items; set up once for all benchmarks.
bool SetUp() {
    if (g_hab) return true;
    setenv("PM_SCREEN", "1920x1080", 1);
    if (!getenv("PM_PREFIX")) {
        std::string dir = (std::filesystem::temp_directory_path() / "pmbench-XXXXXX").string();
        if (!mkdtemp(dir.data())) return false;
        setenv("PM_PREFIX", dir.c_str(), 1);
    }
    g_hab = WinInitialize(0);
    if (!g_hab || !WinCreateMsgQueue(g_hab, 0)) return false;
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    g_frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "Frame", 0, NULLHANDLE, 0, nullptr);
    if (!g_frame) return false;
    // The list box is the frame's client: the frame lays it out.
    g_list = WinCreateWindow(g_frame, WC_LISTBOX, "", WS_VISIBLE | LS_NOADJUSTPOS, 0, 0, 0, 0, g_frame, HWND_TOP,
                             FID_CLIENT, nullptr, nullptr);
    if (!g_list) return false;
    char sz[32];
    for (int i = 0; i < kItems; ++i) {
        std::snprintf(sz, sizeof sz, "PICTURE%06d.BMP", i);
        WinSendMsg(g_list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(sz));
    }
    WinSetWindowPos(g_frame, HWND_TOP, 0, 0, 1920, 1080, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
    return true;
}

void BM_FullRepaint(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("pm: the screen could not be set up");
        return;
    }
    for (auto _ : state) {
        WinInvalidateRect(HWND_DESKTOP, nullptr, TRUE);
        Pump();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(pm::display::x11::IsOpen() ? "x11 window" : "headless");
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListBoxScroll(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("pm: the screen could not be set up");
        return;
    }
    long top = 0;
    for (auto _ : state) {
        top = (top + 1) % (kItems - 100);
        WinSendMsg(g_list, LM_SETTOPINDEX, MPFROMLONG(top), MPVOID);
        Pump();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(pm::display::x11::IsOpen() ? "x11 window" : "headless");
}
BENCHMARK(BM_ListBoxScroll)->Unit(benchmark::kMillisecond)->UseRealTime();

// A small change: the selection moves a row, so two rows are damaged; the
// window still presents its whole frame.
void BM_SelectRow(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("pm: the screen could not be set up");
        return;
    }
    WinSendMsg(g_list, LM_SETTOPINDEX, MPFROMLONG(0), MPVOID);
    Pump();
    long row = 0;
    for (auto _ : state) {
        row = (row + 1) % 40;
        WinSendMsg(g_list, LM_SELECTITEM, MPFROMLONG(row), MPFROMLONG(TRUE));
        Pump();
    }
    state.SetLabel(pm::display::x11::IsOpen() ? "x11 window" : "headless");
}
BENCHMARK(BM_SelectRow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
