// The host-window display: one resizable SDL window shows the PM screen
// surface, and the user's mouse and keyboard in it become PM input. SDL is
// loaded when the display opens (libSDL2-2.0.so.0), so the library is needed
// only by those who choose PM_DISPLAY=sdl.
#pragma once

#include <cstdint>
#include <string>

#include "Placement.h"
#include "gpi/Surface.h"
#include "os2def.h"

namespace pm::display::sdl {

// The host display's size divided by its scale factor (PM_SCREEN=auto);
// false with a message when there is no host display. The window that
// opens afterwards is at that scale factor.
bool HostScreenSize(int* cx, int* cy, std::string* error);

// Opens the window at the screen's size and shows it; false with a message.
bool Open(const gpi::Surface& screen, std::string* error);
// Makes the window the message loop's source of input and wake-ups; called
// once the script driver (if any) is installed, which it then chains to.
void Install();
void Close();
bool IsOpen();

// Shows what changed on the screen now (the loop also does it whenever it
// goes idle).
void Present();

// What the window has handed the host since it opened: each update is one
// call that sends rectangles of the window to the host display.
struct PresentCounts {
    uint64_t updates = 0;
    uint64_t rects = 0;
    uint64_t pixels = 0;  // host pixels in those rectangles
};
PresentCounts QueryPresentCounts();
// Where the window shows the screen now.
Placement QueryPlacement();

// The next Present sends the whole window again, changed or not: the host
// lost what it showed (the window was uncovered, shown or resized).
void RedrawAll();

// The mouse pointer over the window (see display::ShowPointer); the wait
// pointer reaches the host once it has lasted (HostPointer.h), which the
// loop's idle and the busy hook look at. ShowDuePointer shows it when due
// and gives the milliseconds until it is, or -1 when none waits.
void ShowPointer(LONG iptr);
int64_t ShowDuePointer();

// While the window is open, the base services' busy hook keeps it drawn
// during long work on its thread (SdlBusy.cpp).
void StartBusyService();
void StopBusyService();

}  // namespace pm::display::sdl
