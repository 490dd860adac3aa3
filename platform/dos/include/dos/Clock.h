// The one clock of the platform. Timers, message times and DosGetDateTime all
// read it. It runs on the host's real time unless a virtual clock has been
// switched on (tests and scripts), which stands still until advanced.
#pragma once

#include <cstdint>

namespace pm::clock {

// Milliseconds since 1970-01-01 00:00 UTC, in local wall-clock terms: the
// value that DosGetDateTime breaks into a date and a time.
int64_t NowMs();

// Milliseconds since the platform started; what QMSG.time and timers use.
uint32_t TickMs();

bool IsVirtual();

// Switches to a virtual clock that stands at the given local time.
void UseVirtual(int64_t startLocalMs);

// Moves the virtual clock forward. Ignored on the real clock.
void AdvanceVirtual(int64_t ms);

// Back to the real clock (for tests that switch between the two).
void UseReal();

// Local time of a calendar date, for tests and scripts that set the clock.
int64_t LocalMsFromDate(int year, int month, int day, int hour, int minute, int second, int hundredths);

}  // namespace pm::clock
