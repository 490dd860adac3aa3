// The start of the window system: the display, the desktop window (the
// root, the size of the screen) and the object window (the root of windows
// that are never shown), and their window procedures.
#include "RootWindows.h"

#include <malloc.h>

#include "display/Display.h"
#include "pmgpi.h"
#include "pmwin.h"
#include "DisplaySink.h"
#include "Handles.h"
#include "Paint.h"
#include "Window.h"
#include "win/EndProgram.h"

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

namespace {

WindowClass g_desktopClass{"#32766", nullptr, CS_CLIPCHILDREN, 0};
WindowClass g_objectClass{"#32767", nullptr, 0, 0};

Window* MakeRoot(WindowClass* cls, PFNWP pfn, LONG cx, LONG cy, ULONG style) {
    auto* w = new Window;
    cls->pfn = pfn;
    w->cls = cls;
    w->pfn = pfn;
    w->style = style;
    w->cx = cx;
    w->cy = cy;
    w->createDone = true;
    AllocHandle(w);
    return w;
}

}  // namespace

bool EnsureSystem() {
    if (Desktop()) return true;
    // Whole pictures of the screen's size (8 MB at 1920 x 1080) come and go
    // as the desktop's picture changes. The C library would raise its
    // threshold for mapping a block of its own to the size of the largest
    // block freed, and then keep every later picture in its heaps, which it
    // seldom gives back: a program that had installed two pictures held the
    // first one's memory too. A fixed threshold (its usual starting value)
    // gives every large block back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (!display::IsOpen()) {
        RegisterDisplaySink();
        if (!display::Open()) return false;
        // The script, if any, becomes the loop's idle source first; a host
        // window's source then calls it in turn.
        StartAutomation();
        display::StartInput();
    }
    Window* desktop = MakeRoot(&g_desktopClass, DesktopWndProc, display::ScreenWidth(), display::ScreenHeight(),
                               WS_VISIBLE | WS_CLIPCHILDREN);
    Window* object = MakeRoot(&g_objectClass, ObjectWndProc, 0, 0, 0);
    SetDesktop(desktop, object);
    InvalidateWindowRect(desktop, nullptr, false);
    return true;
}

}  // namespace pm::win
