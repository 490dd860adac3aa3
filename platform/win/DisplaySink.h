// The window manager's side of the display and the start hooks of the
// modules above it (DisplaySink.cpp).
#pragma once

namespace pm::win {

// Makes the window manager the display's sink; before the display opens.
void RegisterDisplaySink();
// Runs what the automation driver registered (win/Extensions.h).
void StartAutomation();
// Makes the desktop window through what the Workplace Shell registered.
void StartDesktop();

}  // namespace pm::win
