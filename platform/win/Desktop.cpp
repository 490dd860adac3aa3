// The desktop window (the root of the screen) and the object window (the
// root of windows that are never shown).
#include "pmgpi.h"
#include "Core.h"

namespace pm::win {

MRESULT EXPENTRY DesktopWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        if (hps) {
            WinFillRect(hps, &rcl, SYSCLR_BACKGROUND);
            WinEndPaint(hps);
        }
        return nullptr;
    }
    case WM_CLOSE: return nullptr;  // the desktop is not closed
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY ObjectWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CLOSE) return nullptr;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win
