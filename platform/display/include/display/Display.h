// The screen. One backend is active per process: the headless surface, or
// a host window (PM_DISPLAY=x11 or wayland). All show the same pixel surface. The
// display hands the user's input to the sink the window manager registers
// (display/Input.h).
#pragma once

#include <string>
#include <vector>

#include "gpi/Surface.h"
#include "os2def.h"

namespace pm::display {

// Opens the display named by the PM_DISPLAY setting (dos::DisplayName) with
// the screen size of the settings; called by WinInitialize.
bool Open();
// Makes the display the message loop's source of host input, calling in
// turn the idle source that was there (the automation driver's); called by
// the window manager once the display is open and the driver installed.
void StartInput();
void Close();
bool IsOpen();
// Whether the screen is the headless one (or none is open): nobody sees it.
bool ShownToNobody();

gpi::Surface& Screen();
int ScreenWidth();
int ScreenHeight();

// Tells the backend that part of the screen changed (screen coordinates).
void Damage(int x, int y, int cx, int cy);
// Hands a backend the part changed since it last looked (bounding box) and
// forgets it; false when nothing changed.
bool TakeDamage(RECTL* changed);
// The same as a few rectangles, none overlapping another: changes far apart
// (two rows of a list, a caret and a clock) stay apart instead of taking
// everything between them along. Empty when nothing changed.
void TakeDamageRects(std::vector<RECTL>* changed);

// Shows the mouse pointer over the host window: a system pointer
// (SPTR_ARROW, SPTR_TEXT, SPTR_WAIT), 0 for none, or -1 for a pointer of the
// program's own, which the host window does not show (it keeps the arrow
// and says so once).
void ShowPointer(LONG iptr);

// Writes the screen as a PNG file; false with a message on failure.
bool WriteScreenshot(const std::string& path, std::string* error);

}  // namespace pm::display
