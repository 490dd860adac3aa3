// The Workplace Shell's part of one system per prefix: its lockup, the end
// of the lockup and the desktop's background are announced through the
// rendezvous (dos/SystemBus.h) to every other process on the prefix, and
// what those announce arrives at this process's desktop window, which acts
// on it on its own thread: it locks (calling its lockup hooks), unlocks,
// or shows the new background. A message for a program is handed to the
// client of the frame whose switch entry carries the program's title.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "pmwin.h"

namespace pm::wp {

// Starts this process's listening, for the desktop window on the calling
// thread; the desktop calls it once its window exists.
void StartSystemEvents();

void AnnounceLockup();
void AnnounceUnlock();
// The background's kept value (the setup string's value), or none.
void AnnounceBackground(const std::optional<std::string>& kept);

// A switch entry of this or another process of the system, as the Window
// List shows it: pid 0 for this process's own.
struct SystemSwitchEntry {
    pid_t pid = 0;
    HSWITCH hsw = 0;
    std::string title;
};
// The entries of the other processes, process by process.
std::vector<SystemSwitchEntry> OtherProcessesSwitchEntries();
// Asks the process to activate the frame of its entry; false when it did not.
bool SwitchToOtherProcessEntry(pid_t pid, HSWITCH hsw);

// The desktop window's handling of the kMsgSystem... messages; false for
// any other message.
bool HandleSystemEvent(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::wp
