// A read-only view of the window tree for the driver and for tests, and the
// frame positions the Workplace Shell module stores and restores.
#pragma once

#include <string>
#include <vector>

#include "pmwin.h"

namespace pm::win {

struct WindowInfo {
    HWND hwnd = NULLHANDLE;
    std::string className;  // "#N" for the WC_* class N
    USHORT id = 0;
    std::string text;  // as WinQueryWindowText reports it
    ULONG style = 0;
    RECTL rclScreen{0, 0, 0, 0};  // exclusive right and top
    bool visible = false;         // the window and all of its ancestors
    bool enabled = false;
    HWND hwndParent = NULLHANDLE;
    HWND hwndOwner = NULLHANDLE;
    std::vector<HWND> children;  // topmost first
};

// False when the handle is stale.
bool QueryWindowInfo(HWND hwnd, WindowInfo* info);
// The children of the desktop, topmost first.
std::vector<HWND> TopLevelWindows();
// Every window below hwnd (depth first, each parent before its children).
std::vector<HWND> Descendants(HWND hwnd);
// The first window whose text and (if given) class name match, or 0.
HWND FindWindowByText(const std::string& text, const std::string& className = {});

// The roots of the window tree: the desktop and the object window, by their
// constants or by their handles.
bool IsRootWindow(HWND hwnd);

// Keeps a window beneath its siblings whatever z-order is asked for, by it
// or by them: the Workplace Shell's desktop window.
bool SetBottomMost(HWND hwnd);

// A frame's normal position (its current one when neither minimized nor
// maximized), and setting it for a frame that is.
bool QueryRestorePos(HWND hwnd, SWP* pswp);
bool SetRestorePos(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy);

}  // namespace pm::win
