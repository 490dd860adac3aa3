// The lockup and its window. The lockup screen covers the whole screen on
// top of every window; for now it is painted plain black.
#include "wp/Lockup.h"

#include "pmgpi.h"
#include "pmwp.h"
#include "win/Hooks.h"
#include "wp/HostDesktop.h"

namespace pm::wp {

namespace {

constexpr char kLockupClass[] = "WPLockupScreen";

HWND g_hwndLockup = NULLHANDLE;

MRESULT EXPENTRY LockupWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, CLR_BLACK);
        WinEndPaint(hps);
        return MRFROMLONG(0);
    }
    case WM_CLOSE:
        // The lockup screen is not closed like a window; only Unlock ends it.
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

bool IsLocked()
{
    return g_hwndLockup != NULLHANDLE && WinIsWindow(NULLHANDLE, g_hwndLockup);
}

HWND LockupWindow()
{
    return IsLocked() ? g_hwndLockup : NULLHANDLE;
}

bool LockupSystem(HAB hab)
{
    if (IsLocked())
        return true;
    WinRegisterClass(hab, kLockupClass, LockupWndProc, 0, 0);
    SWP swpScreen{};
    WinQueryWindowPos(HWND_DESKTOP, &swpScreen);
    LONG cx = swpScreen.cx, cy = swpScreen.cy;
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, kLockupClass, "", WS_VISIBLE, 0, 0, cx, cy, NULLHANDLE, HWND_TOP, 0,
                                nullptr, nullptr);
    if (hwnd == NULLHANDLE)
        return false;
    g_hwndLockup = hwnd;
    pm::win::CallLockupHooks(hwnd);
    HostLockupStarted();
    return true;
}

bool LockupFromOutside()
{
    return LockupSystem(WinQueryAnchorBlock(HWND_DESKTOP));
}

void Unlock()
{
    HWND hwnd = g_hwndLockup;
    g_hwndLockup = NULLHANDLE;
    if (hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, hwnd))
        WinDestroyWindow(hwnd);
}

}  // namespace pm::wp

PMAPI BOOL APIENTRY WinLockupSystem(HAB hab)
{
    return pm::wp::LockupSystem(hab) ? TRUE : FALSE;
}
