// The start of each of dos's files that registers something, defined in
// that file; ModuleStart.cpp calls them in order.
#pragma once

namespace pm::dos {

void StartBusSender();         // a prefix switch drops its queues; a forked child sends nothing
void StartEnvironment();       // a prefix switch forgets CONFIG.SYS
void StartFiles();             // a write past the host's file-size limit fails instead of killing
void StartPrefix();            // a prefix switch forgets the prefix's settings
void StartProgramsSetup();     // a new prefix gets the system's programs
void StartStaleTemporaries();  // a new prefix is swept of dead processes' temporaries
void StartSystemBus();         // a prefix switch closes the listener; a forked child has none

}  // namespace pm::dos
