// The start of the window system and its two root windows.
#pragma once

namespace pm::win {

// Makes sure the window system exists (display, desktop); true when it does.
bool EnsureSystem();

}  // namespace pm::win
