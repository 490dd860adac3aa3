// Sorted insertion into a list box: the block store's cost per item as the
// list grows, and a whole list box filled through LM_INSERTITEM.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "os2.h"
#include "win/controls/ItemList.h"

static void BM_ItemListSortedInsert(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        pm::win::controls::ItemList list;
        for (int i = 0; i < n; ++i) list.InsertSorted("F" + std::to_string((i * 7919) % n) + ".BMP", false);
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ItemListSortedInsert)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_ListBoxSortedInsert(benchmark::State& state) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    const int n = int(state.range(0));
    char sz[32];
    for (auto _ : state) {
        HWND hwnd = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, 200, 200, NULLHANDLE, HWND_TOP, 1, nullptr,
                                    nullptr);
        for (int i = 0; i < n; ++i) {
            std::snprintf(sz, sizeof sz, "F%06d.BMP", (i * 7919) % n);
            WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(sz));
        }
        WinDestroyWindow(hwnd);
    }
    state.SetItemsProcessed(state.iterations() * n);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
BENCHMARK(BM_ListBoxSortedInsert)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
