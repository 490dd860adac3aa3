// What the modules above the window manager plug into it. The window manager
// calls none of them by name: each registers in its module's start, as the
// library starts (platform/startup/Library.cpp), and the window manager calls
// what was registered at the point it belongs.
#pragma once

namespace pm::win {

using StartHook = void (*)();

// The Workplace Shell's desktop window: made with the first message queue
// of the system.
void SetDesktopStart(StartHook hook);
// The automation driver: called once the display is open, before the display
// takes its place as the source of host input (the driver's steps then run
// in turn with the host's events).
void SetAutomationStart(StartHook hook);

}  // namespace pm::win
