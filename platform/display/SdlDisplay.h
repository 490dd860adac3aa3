// The host-window display: one resizable SDL window shows the PM screen
// surface, and the user's mouse and keyboard in it become PM input. SDL is
// loaded when the display opens (libSDL2-2.0.so.0), so the library is needed
// only by those who choose PM_DISPLAY=sdl.
#pragma once

#include <string>

#include "gpi/Surface.h"
#include "os2def.h"

namespace pm::display::sdl {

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

// The mouse pointer over the window (see display::ShowPointer).
void ShowPointer(LONG iptr);

// While the window is open, the base services' busy hook keeps it drawn
// during long work on its thread (SdlBusy.cpp).
void StartBusyService();
void StopBusyService();

}  // namespace pm::display::sdl
