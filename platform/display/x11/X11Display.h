// The X11 window display: one resizable window on the X server shows the PM
// screen through shared memory (MIT-SHM, else XPutImage), and the user's
// mouse and keyboard in it become PM input, text by the locale's compose
// table (Compose.h).
// libX11 and libXext are loaded when the display opens, so they are needed
// only where it is chosen.
#pragma once

#include <cstdint>
#include <string>

#include "../Placement.h"
#include "gpi/Surface.h"
#include "os2def.h"

namespace pm::display::x11 {

// The size of the monitor the window opens on (the primary one, else the
// first, else the whole X screen) divided by the desktop's scale factor
// (PM_SCREEN=auto); false with a message when there is no X server. The
// window that opens afterwards is at that scale factor, centred on it.
bool HostScreenSize(int* cx, int* cy, std::string* error);

// Opens the window at the screen's size and waits until it is mapped; false
// with a message.
bool Open(const gpi::Surface& screen, std::string* error);
// Makes the window the message loop's source of input and wake-ups, and sets
// the busy hook that keeps it drawn during long work; called once the script
// driver (if any) is installed, which it then chains to.
void Install();
void Close();
bool IsOpen();

// Shows what changed on the screen now (the loop also does it whenever it
// goes idle).
void Present();
// The next Present sends the whole window again, changed or not.
void RedrawAll();

// The mouse pointer over the window (see display::ShowPointer): a system
// pointer, 0 for none, a loaded one (-1) as the arrow. The wait pointer
// reaches the X server once it has lasted (HostPointer.h).
void ShowPointer(LONG iptr);
// The system pointer the window shows over it.
LONG QueryPointerShape();

// What the window has handed the X server since it opened: each update is a
// batch of rectangles of the window's image, sent at one idle point.
struct PresentCounts {
    uint64_t updates = 0;
    uint64_t rects = 0;
    uint64_t pixels = 0;  // window pixels in those rectangles
};
PresentCounts QueryPresentCounts();
// Where the window shows the screen now.
Placement QueryPlacement();
// Whether the window's image is in memory shared with the X server.
bool SharesMemory();

}  // namespace pm::display::x11
