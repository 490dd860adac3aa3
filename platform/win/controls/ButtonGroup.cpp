// Sibling groups of the radio buttons.
#include "ButtonGroup.h"

#include "ControlSupport.h"

namespace pm::win::controls {

namespace {

// Asks the window itself instead of testing its class, so any control that answers with
// DLGC_RADIOBUTTON counts.
bool IsRadio(HWND hwnd) {
    return (LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, MPVOID, MPVOID)) & DLGC_RADIOBUTTON) != 0;
}

bool IsAutoRadio(HWND hwnd) { return IsRadio(hwnd) && (StyleOf(hwnd) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON; }

}  // namespace

std::vector<HWND> GroupOf(HWND hwnd) {
    HWND hwndFirst = hwnd;
    // Walks back to the window that opens the group, or to the first sibling. For siblings A
    // (WS_GROUP), B, C, D (WS_GROUP), a call with C gives A, B, C.
    while (!(StyleOf(hwndFirst) & WS_GROUP)) {
        HWND hwndPrev = WinQueryWindow(hwndFirst, QW_PREV);
        if (!hwndPrev) break;
        hwndFirst = hwndPrev;
    }
    std::vector<HWND> group{hwndFirst};
    for (HWND h = WinQueryWindow(hwndFirst, QW_NEXT); h && !(StyleOf(h) & WS_GROUP); h = WinQueryWindow(h, QW_NEXT))
        group.push_back(h);
    return group;
}

void ClearOtherAutoRadios(HWND hwnd) {
    for (HWND h : GroupOf(hwnd)) {
        if (h == hwnd || !IsAutoRadio(h)) continue;
        if (SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, MPVOID, MPVOID)))
            WinSendMsg(h, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
    }
}

int CheckedIndexInGroup(HWND hwnd) {
    // Only radio buttons advance the index: in a group of a text, an unchecked radio and a checked
    // radio, the answer is 1.
    int index = 0;
    for (HWND h : GroupOf(hwnd)) {
        if (!IsRadio(h)) continue;
        if (SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, MPVOID, MPVOID))) return index;
        ++index;
    }
    return -1;
}

}  // namespace pm::win::controls
