// The Wayland window display: one toplevel on the compositor shows the PM
// screen in shared-memory buffers, and the seat's pointer and keyboard in it
// become PM input. libwayland-client and libxkbcommon are loaded when the
// display opens, so they are needed only where it is chosen.
#pragma once

#include <cstdint>
#include <string>

#include "../Placement.h"
#include "gpi/Surface.h"
#include "os2def.h"

namespace pm::display::wayland {

// The first output's size in the desktop's units (PM_SCREEN=auto); false with
// a message when there is no compositor or no output.
bool HostScreenSize(int* cx, int* cy, std::string* error);

// Opens the window at the screen's size and waits until the compositor has
// configured it; false with a message.
bool Open(const gpi::Surface& screen, std::string* error);
// Makes the window the message loop's source of input and wake-ups, and sets
// the busy hook that keeps it drawn during long work.
void Install();
void Close();
bool IsOpen();

// Shows what changed on the screen now (the loop also does it whenever it
// goes idle).
void Present();
// The next Present draws the whole window again.
void RedrawAll();

// The mouse pointer over the window (see display::ShowPointer): a system
// pointer, 0 for none, a loaded one (-1) as the arrow.
void ShowPointer(LONG iptr);
// The system pointer the window shows over it.
LONG QueryPointerShape();

// What the window has handed the compositor since it opened: each update is
// one commit of a buffer with the rectangles that changed in it.
struct PresentCounts {
    uint64_t updates = 0;
    uint64_t rects = 0;
    uint64_t pixels = 0;   // buffer pixels in those rectangles
    uint64_t patches = 0;  // of the updates, those that went to the patch over the window
};
PresentCounts QueryPresentCounts();
// Where the window's buffers show the screen now.
Placement QueryPlacement();

}  // namespace pm::display::wayland
