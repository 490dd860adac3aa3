// Timers: the clock they run on and the queue's next one due.
#pragma once

#include <cstdint>

#include "pmwin.h"

namespace pm::win {

struct Queue;

int64_t Now64();
// Time until the queue's next timer (ms, >= 0), or -1 when it has none.
int64_t MsUntilNextTimer(Queue* q);  // caller holds g_lock
bool TakeDueTimer(Queue* q, HWND hwndFilter, ULONG first, ULONG last, QMSG* out, bool remove);

}  // namespace pm::win
