// Sorted insertion into a list box, up to a million items, in the two orders
// that matter: ascending (as a folder's names come from the directory
// search, each landing at the end) and scattered (each landing anywhere).
// The block store alone shows the cost per item as the list grows; a whole
// list box filled through LM_INSERTITEM adds the message and the control.
// items_per_second that stays flat from 10,000 to 1,000,000 is linear growth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "os2.h"
#include "win/controls/ItemList.h"

namespace {

// The i-th of n names, in ascending order or scattered (a fixed
// permutation: 7,919 is prime and divides none of the sizes).
void NameOf(int i, int n, bool fScattered, char (&sz)[32]) {
    const long long k = fScattered ? (static_cast<long long>(i) * 7919) % n : i;
    std::snprintf(sz, sizeof sz, "F%07lld.BMP", k);
}

void BM_ItemListSortedInsert(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool fScattered = state.range(1) != 0;
    char sz[32];
    for (auto _ : state) {
        pm::win::controls::ItemList list;
        for (int i = 0; i < n; ++i) {
            NameOf(i, n, fScattered, sz);
            list.InsertSorted(sz, false);
        }
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(fScattered ? "scattered" : "ascending");
}
BENCHMARK(BM_ItemListSortedInsert)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_ListBoxSortedInsert(benchmark::State& state) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    const int n = int(state.range(0));
    const bool fScattered = state.range(1) != 0;
    char sz[32];
    for (auto _ : state) {
        HWND hwnd =
            WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, 200, 200, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        for (int i = 0; i < n; ++i) {
            NameOf(i, n, fScattered, sz);
            WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(sz));
        }
        if (static_cast<int>(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, MPVOID, MPVOID))) != n)
            state.SkipWithError("the list box does not hold every item");
        WinDestroyWindow(hwnd);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(fScattered ? "scattered" : "ascending");
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
BENCHMARK(BM_ListBoxSortedInsert)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
