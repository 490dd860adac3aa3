// The screen. One backend is active per process: the headless surface, or
// (later) a host window. Both show the same pixel surface.
#pragma once

#include <string>

#include "../gpi/Surface.h"

namespace pm::display {

// Opens the display named by the PM_DISPLAY setting ("headless" by default)
// with the screen size of the settings; called by WinInitialize.
bool Open();
void Close();
bool IsOpen();

gpi::Surface& Screen();
int ScreenWidth();
int ScreenHeight();

// Tells the backend that part of the screen changed (screen coordinates).
void Damage(int x, int y, int cx, int cy);

// Writes the screen as a PNG file; false with a message on failure.
bool WriteScreenshot(const std::string& path, std::string* error);

}  // namespace pm::display
