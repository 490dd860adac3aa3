// Alt+Tab and Alt+Esc: the next window of the system becomes active.
//
// A window goes along with the frames that own it and those it owns (a
// dialog and its program's frame): they go behind the other windows
// together, in their order, so a dialog never falls behind the frame it
// disables. The next window is the first one in front that is not one of
// them; when a modal dialog has disabled it, that dialog is made active.
#include <vector>

#include "../WindowQueries.h"
#include "NextWindow.h"

namespace pm::win::frame {
namespace {

// The child of desktop that holds hwnd, or 0.
HWND TopLevel(HWND hwnd, HWND desktop) {
    while (hwnd && WinQueryWindow(hwnd, QW_PARENT) != desktop) hwnd = WinQueryWindow(hwnd, QW_PARENT);
    return hwnd;
}

// The frame a top-level window belongs with: its owners (or the frames
// that hold them) followed up to one that nothing owns.
HWND FamilyOf(HWND hwnd, HWND desktop) {
    HWND root = hwnd;
    for (int i = 0; i < 64; ++i) {  // an owner cycle ends the walk
        const HWND owner = TopLevel(WinQueryWindow(root, QW_OWNER), desktop);
        if (!owner || owner == root) break;
        root = owner;
    }
    return root;
}

// The visible frames on the desktop, front to back.
std::vector<HWND> TopFrames(HWND desktop) {
    std::vector<HWND> frames;
    HWND w = WinQueryWindow(desktop, QW_TOP);
    if (w && !(IsFrameHandle(w) && WinIsWindowVisible(w))) w = WinQueryWindow(w, QW_NEXTTOP);
    for (; w; w = WinQueryWindow(w, QW_NEXTTOP)) frames.push_back(w);
    return frames;
}

}  // namespace

void ActivateNextWindow(HWND hwndFrame) {
    const HWND desktop = WinQueryWindow(hwndFrame, QW_PARENT);
    const HWND family = FamilyOf(hwndFrame, desktop);
    const std::vector<HWND> frames = TopFrames(desktop);
    HWND next = NULLHANDLE;
    for (HWND w : frames)
        if (FamilyOf(w, desktop) != family) {
            next = FamilyOf(w, desktop);
            break;
        }
    if (!next) return;
    for (HWND w : frames)
        if (FamilyOf(w, desktop) == family) WinSetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    HWND active = NULLHANDLE;
    for (HWND w : frames)
        if (FamilyOf(w, desktop) == next && (!active || WinIsWindowEnabled(w))) {
            active = w;
            if (WinIsWindowEnabled(w)) break;
        }
    WinSetWindowPos(active, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
}

}  // namespace pm::win::frame
