// The random choice: a small generator of the program's own, seeded once per
// run from the clock, picks an item of the bitmap list and installs it.
#include "tamrind.h"

namespace {

ULONG g_ulRandomState = 1;

}  // namespace

void SeedRandom(ULONG ulSeed) { g_ulRandomState = ulSeed; }

ULONG DrawRandom() {
    g_ulRandomState = g_ulRandomState * 1103515245u + 12345u;
    return (g_ulRandomState >> 16) & 0x7FFF;
}

BOOL SelectRandomBitmap(HWND hwndClient) {
    const HWND hwndList = WinWindowFromID(hwndClient, ID_LISTBOX);
    const LONG cItems = (LONG)LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    if (cItems <= 0) return FALSE;
    // Every item equally likely: the values of the draw are spread evenly
    // over the items. One draw has 32768 values, enough for a list of up to
    // 32768 items; a longer list takes two draws as one 30-bit value, so
    // that every item can come up.
    LONG lIndex;
    if (cItems <= 32768) {
        lIndex = (LONG)(((int64_t)DrawRandom() * cItems) / 32768);
    } else {
        const uint64_t ulHigh = DrawRandom();
        const uint64_t ulDraw = ulHigh * 32768 + DrawRandom();
        lIndex = (LONG)((ulDraw * (uint64_t)cItems) >> 30);
    }
    WinSendMsg(hwndList, LM_SELECTITEM, MPFROMLBINDEX(lIndex), MPFROMLONG(TRUE));
    WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDM_SELECT), MPVOID);
    return TRUE;
}
