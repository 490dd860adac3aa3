// Installing a 25 MB bitmap, against `cp` of the same file (and `cp` and
// `sync` of the copy, as durable as the installation's copy) in the same
// run: the copy alone (the lockup-only option), and the whole installation
// with the desktop taking the picture anew (decoded and scaled to the
// screen on the desktop's loader thread). For profiling in one process;
// bench/install.sh measures what the user waits for, whole processes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "BitmapBench.h"
#include "gpi/Bitmap.h"
#include "win/Input.h"

namespace {

std::unique_ptr<bitmapbench::Session> g_session;

// An OS/2 1.x bitmap of 2,900 x 2,900 pels at 24 bits: 25.2 MB.
void WriteBigBitmap(const bitmapbench::fs::path& file) {
    const unsigned cx = 2900, cy = 2900, cbRow = cx * 3, cbBits = cbRow * cy, offBits = 14 + 12;
    std::string b;
    auto u16 = [&b](unsigned v) { b += char(v & 0xFF), b += char(v >> 8 & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    b += "BM";
    u32(offBits + cbBits), u16(0), u16(0), u32(offBits);
    u32(12), u16(cx), u16(cy), u16(1), u16(24);
    b.resize(offBits + cbBits);
    for (size_t i = offBits; i < b.size(); ++i) b[i] = char((i * 2654435761u) >> 24);
    bitmapbench::fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << b;
}

void Prepare() {
    WriteBigBitmap(g_session->DriveC() / "BIG" / "BIG.BMP");
    AppState& s = g_session->state;
    std::strcpy(s.szFileSpec, "C:\\BIG\\*.BMP");
    std::strcpy(s.szWorkplace, "C:\\");
    std::strcpy(s.szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
    std::strcpy(s.szDesktopTitle, "Tamrind Desktop");
    s.idDecompressor = ID_DECOMP_NONE;
    const HWND hwndList = WinWindowFromID(g_session->hwndClient, ID_LISTBOX);
    WinSendMsg(hwndList, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP("BIG.BMP"));
    WinSendMsg(hwndList, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
}

// Pumps until the queue is empty and the desktop's picture has landed.
void PumpUntilShown(HAB hab) {
    QMSG qmsg{};
    for (;;) {
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
        if (!pm::win::HandedOffWorkPending()) return;
        if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
    }
}

void Install(benchmark::State& state, ULONG flOptions) {
    g_session->state.flOptions = flOptions;
    const HAB hab = WinQueryAnchorBlock(g_session->hwndClient);
    for (auto _ : state) {
        if (!InstallSelectedBitmap(g_session->hwndClient)) state.SkipWithError("the installation failed");
        // What the installation left queued runs outside the measured time.
        state.PauseTiming();
        QMSG qmsg{};
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() *
                            int64_t(bitmapbench::fs::file_size(g_session->DriveC() / "BIG" / "BIG.BMP")));
}

void BM_InstallCopyOnly(benchmark::State& state) { Install(state, OPT_ONLY_ON_LOCKUP); }
BENCHMARK(BM_InstallCopyOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InstallWithDesktop(benchmark::State& state) { Install(state, 0); }
BENCHMARK(BM_InstallWithDesktop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The installation and then everything it leaves to do (the desktop's
// loader reading and scaling the picture, the desktop taking it and its
// repaint), until the picture is shown: the whole cost.
void BM_InstallWithDesktopAndItsRepaint(benchmark::State& state) {
    g_session->state.flOptions = 0;
    const HAB hab = WinQueryAnchorBlock(g_session->hwndClient);
    for (auto _ : state) {
        if (!InstallSelectedBitmap(g_session->hwndClient)) state.SkipWithError("the installation failed");
        PumpUntilShown(hab);
    }
}
BENCHMARK(BM_InstallWithDesktopAndItsRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Input while the desktop decodes: once the installation has handed the
// picture to the desktop's loader, a message posted to the main window is
// handled; the time is from the post to its return from the window
// procedure. "decoding" is the share of rounds in which the loader was
// still at work when the message was handled (1: all of them).
void BM_MessageWhileThePictureDecodes(benchmark::State& state) {
    g_session->state.flOptions = 0;
    const HAB hab = WinQueryAnchorBlock(g_session->hwndClient);
    int cDecoding = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!InstallSelectedBitmap(g_session->hwndClient)) state.SkipWithError("the installation failed");
        QMSG qmsg{};
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
        state.ResumeTiming();
        WinPostMsg(g_session->hwndClient, WM_NULL, MPVOID, MPVOID);
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(hab, &qmsg);
            if (qmsg.hwnd == g_session->hwndClient && qmsg.msg == WM_NULL) break;
        }
        state.PauseTiming();
        cDecoding += pm::win::HandedOffWorkPending() ? 1 : 0;
        PumpUntilShown(hab);
        state.ResumeTiming();
    }
    state.counters["decoding"] = double(cDecoding) / double(state.iterations());
}
BENCHMARK(BM_MessageWhileThePictureDecodes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_CpOfTheSameFile(benchmark::State& state) {
    const std::string command = "cp '" + (g_session->DriveC() / "BIG" / "BIG.BMP").string() + "' '" +
                                (g_session->root / "CP.BMP").string() + "'";
    for (auto _ : state)
        if (!bitmapbench::Shell(command)) state.SkipWithError("cp failed");
    state.SetBytesProcessed(state.iterations() *
                            int64_t(bitmapbench::fs::file_size(g_session->DriveC() / "BIG" / "BIG.BMP")));
}
BENCHMARK(BM_CpOfTheSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpAndSyncOfTheSameFile(benchmark::State& state) {
    const std::string copy = "'" + (g_session->root / "CP.BMP").string() + "'";
    const std::string command =
        "cp '" + (g_session->DriveC() / "BIG" / "BIG.BMP").string() + "' " + copy + " && sync " + copy;
    for (auto _ : state)
        if (!bitmapbench::Shell(command)) state.SkipWithError("cp or sync failed");
}
BENCHMARK(BM_CpAndSyncOfTheSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The desktop's reduction alone: 2,900 x 2,900 opaque rows, made from bytes
// in memory as the row decoder makes them, to a screen of 1,024 x 768 and
// of 1,920 x 1,080 (where the picture is less than twice as wide as the
// screen, so nothing is halved first). Wall clock and the processor time of
// all its threads.
void BM_ReductionToTheScreen(benchmark::State& state) {
    constexpr int cx = 2900, cy = 2900;
    std::vector<uint8_t> bytes(size_t(cx) * 3 * cy);
    uint32_t seed = 1;
    for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    const auto row = [&](int y, pm::gpi::Pixel* dst) {
        const uint8_t* src = &bytes[size_t(y) * 3 * cx];
        for (int x = 0; x < cx; ++x, src += 3)
            dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    };
    for (auto _ : state) {
        const pm::gpi::Surface screen = pm::gpi::ResampleRows(cx, cy, row, int(state.range(0)), int(state.range(1)));
        benchmark::DoNotOptimize(screen.pixels.data());
    }
}
BENCHMARK(BM_ReductionToTheScreen)
    ->Args({1024, 768})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    g_session = std::make_unique<bitmapbench::Session>();
    Prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_session.reset();
    return 0;
}
