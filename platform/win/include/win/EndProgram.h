// Ending a program as its user does, from inside (the driver's quit, the host
// window's close button) and from outside: SIGINT, SIGTERM and SIGHUP (Ctrl+C,
// kill, the terminal or the host session going away) close the main frame of
// every message queue, so each program saves its state and ends the orderly
// way instead of dying where it stands.
#pragma once

#include <cstdint>

#include "pmwin.h"

namespace pm::win {

struct Queue;

// Closes the calling thread's main frame as its Close does: WM_CLOSE to the
// visible frame the thread put in the Window List, else to the topmost
// visible frame that nobody owns and that holds a FID_CLIENT window; without
// either, WM_QUIT to the thread's queue.
void CloseMainFrame();

// Installs the handlers of the ending signals once per process (a signal the
// process was started ignoring stays ignored). Called with the first queue.
void InstallEndSignals();

// How many ending signals have arrived; a queue that has seen fewer closes
// its main frame the next time it looks for a message.
uint64_t EndRequests();

// Called by WinGetMsg on the queue's own thread.
void CheckEndRequests(Queue* q);

}  // namespace pm::win
