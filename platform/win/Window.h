// The window manager's records of a window and of its class. Each window
// belongs to the thread that created it; the tree of windows is changed only
// on that thread (Queue.h says what other threads may do).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pmwin.h"
#include "Region.h"

namespace pm::win {

struct Queue;

struct WindowClass {
    std::string name;  // "#N" for a WC_* class
    PFNWP pfn = nullptr;
    ULONG flStyle = 0;  // CS_*
    ULONG cbWindowData = 0;
};

struct Window {
    HWND hwnd = NULLHANDLE;
    const WindowClass* cls = nullptr;
    PFNWP pfn = nullptr;
    ULONG style = 0;
    USHORT id = 0;
    Window* parent = nullptr;
    HWND hwndOwner = NULLHANDLE;
    std::vector<Window*> children;      // z-order, topmost first
    LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent's coordinates
    std::vector<uintptr_t> words;       // pointer-sized slots
    std::string text;
    Queue* queue = nullptr;
    RectList invalid;  // window coordinates
    bool destroying = false;
    bool createDone = false;
    // Frames: the normal position while minimized or maximized.
    LONG xRestore = 0, yRestore = 0, cxRestore = 0, cyRestore = 0;
    HWND hwndLastFocus = NULLHANDLE;  // top-level windows: focus to give back on activation
    HWND hwndHelp = NULLHANDLE;       // the help instance associated with it (kQwlHelpInstance)
    bool bottomMost = false;          // stays beneath its siblings (the Workplace Shell's desktop)
};

}  // namespace pm::win
