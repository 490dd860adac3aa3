// The Workplace Shell's start: the desktop registers with the window manager
// and both it and the shell's entries with the prefix. Called once by the
// library's start-up (platform/startup/Library.cpp), after the modules below.
#pragma once

namespace pm::wp {

void StartModule();

}  // namespace pm::wp
