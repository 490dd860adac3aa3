// The frame window's own state and layout, shared by the files of frame/.
#pragma once

#include "pmwin.h"

namespace pm::win::frame {

// Frame window words: QWL_USER (0) is the application's; the frame keeps
// its record at 4; 8 and 12 belong to the dialog manager.
inline constexpr LONG kQwpFrameData = 4;

struct FrameData {
    ULONG flCreateFlags = 0;
    HMODULE hmod = NULLHANDLE;
    USHORT idResources = 0;
    HACCEL haccel = NULLHANDLE;
    HPOINTER hptrIcon = NULLHANDLE;
    HWND hwndSysMenu = NULLHANDLE;  // the system menu, made when first opened
    // Moving or sizing with the pointer (WM_TRACKFRAME).
    ULONG flTrack = 0;
    POINTL ptTrackStart{0, 0};
    SWP swpTrackStart{};
    bool fTrackByKeys = false;  // moving or sizing with the arrow keys
    // A minimize or maximize button held down with the pointer: its command,
    // and whether the pointer is over it (so it shows pressed).
    USHORT cmdHeld = 0;
    bool fHeldInside = false;
};

inline FrameData* DataOf(HWND hwndFrame) {
    return static_cast<FrameData*>(WinQueryWindowPtr(hwndFrame, kQwpFrameData));
}
// Width (cx) and height (cy) of the frame's border for its FS_* style: the
// left and right sides are cx wide, the top and bottom cy high.
SIZEL BorderSize(ULONG style);
// Fills aswp with the positions of the frame controls and the client;
// returns how many. prclClient receives the client's rectangle.
ULONG Format(HWND hwndFrame, SWP* aswp, ULONG cMax, PRECTL prclClient);
// Number of the frame's controls and client that exist.
ULONG ControlCount(HWND hwndFrame);
// Lays out the frame controls and the client now.
void Relayout(HWND hwndFrame);
// Draws a 3D edge inside rcl: light on top and left, dark on bottom and right
// (the other way round when sunken).
void Draw3DEdge(HPS hps, const RECTL& rcl, bool sunken);
// Whether a system command applies to the frame in its present state
// (Restore only when minimized or maximized, Size only with a sizing
// border and in the normal state, ...).
bool SystemCommandEnabled(HWND hwndFrame, USHORT cmd);
// Opens the frame's system menu below its button; fKeyboard highlights its
// first enabled item, fButtonDown has it follow button 1, held down on the
// system menu button, until it is released.
void ShowSystemMenu(HWND hwndFrame, bool fKeyboard, bool fButtonDown = false);

}  // namespace pm::win::frame
