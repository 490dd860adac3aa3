// Refreshing the bitmap list from folders of 1,000, 10,000 and 100,000
// files, against `ls -1` of the same folder in the same run. The peak
// resident size after each refresh shows the memory the names take.
// These repeat the refresh warm in one process with the list box never
// shown: they serve for profiling. What the user waits for, the whole
// program typing a pattern and showing the list, is measured by
// bench/refresh-vs-ls.sh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "BitmapBench.h"

namespace {

std::unique_ptr<bitmapbench::Session> g_session;

// C:\B<n>\ with n empty bitmaps, made in a shuffled order.
std::string MakeFolder(int n) {
    const std::string name = "B" + std::to_string(n);
    const bitmapbench::fs::path dir = g_session->DriveC() / name;
    if (!bitmapbench::fs::exists(dir)) {
        bitmapbench::fs::create_directories(dir);
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        char sz[32];
        for (int i : order) {
            std::snprintf(sz, sizeof sz, "F%06d.BMP", i);
            std::ofstream(dir / sz);
        }
    }
    return name;
}

void BM_RefreshBitmapList(benchmark::State& state) {
    const int n = int(state.range(0));
    g_session->SetSpec("C:\\" + MakeFolder(n) + "\\*.BMP");
    const HWND hwndList = WinWindowFromID(g_session->hwndClient, ID_LISTBOX);
    for (auto _ : state) RefreshBitmapList(g_session->hwndClient);
    const LONG cItems = (LONG)LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    if (cItems != n) state.SkipWithError("the list does not hold every file");
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["peak_rss_kb"] = double(bitmapbench::PeakRssKb());
}
BENCHMARK(BM_RefreshBitmapList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The folder search alone, as the refresh makes it: one entry a call.
void BM_FolderSearchAlone(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string spec = "C:\\" + MakeFolder(n) + "\\*.BMP";
    for (auto _ : state) {
        HDIR hdir = HDIR_CREATE;
        FILEFINDBUF3 ffb{};
        ULONG cFound = 1;
        int c = 0;
        for (APIRET rc = DosFindFirst(spec.c_str(), &hdir, FILE_NORMAL, &ffb, sizeof ffb, &cFound, FIL_STANDARD);
             rc == NO_ERROR; rc = DosFindNext(hdir, &ffb, sizeof ffb, &cFound), cFound = 1)
            ++c;
        DosFindClose(hdir);
        if (c != n) state.SkipWithError("the search missed files");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FolderSearchAlone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LsOfTheSameFolder(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string command = "ls -1 '" + (g_session->DriveC() / MakeFolder(n)).string() + "' >/dev/null";
    for (auto _ : state)
        if (!bitmapbench::Shell(command)) state.SkipWithError("ls failed");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LsOfTheSameFolder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    g_session = std::make_unique<bitmapbench::Session>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_session.reset();
    return 0;
}
