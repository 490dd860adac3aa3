// The automation driver's start: the script registers with the window
// manager. Called once by the library's start-up
// (platform/startup/Library.cpp), last.
#pragma once

namespace pm::driver {

void StartModule();

}  // namespace pm::driver
