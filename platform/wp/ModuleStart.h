// The start of each of wp's files that registers something, defined in that
// file; ModuleStart.cpp calls them in order.
#pragma once

namespace pm::wp {

void StartDesktop();     // the desktop window starts with the first queue; a prefix switch drops its picture
void StartFirstStart();  // a prefix switch forgets the shell's entries

}  // namespace pm::wp
