// Sending and posting messages, and clearing a window's queued ones.
#pragma once

#include "pmwin.h"

namespace pm::win {

struct Queue;
struct Window;

MRESULT Send(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2);
bool PostToQueue(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool ignoreLimit);
// Removes every queued message and timer of a window that is going away.
void PurgeWindow(HWND hwnd);
bool InFilter(ULONG msg, ULONG first, ULONG last);
// Handles what other threads sent to windows of this queue.
void ProcessSent(Queue* q);

}  // namespace pm::win
