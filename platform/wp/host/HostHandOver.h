// Hand-overs to the host desktop (files written, tools run, X requests) on
// a thread of their own, so that no thread that handles input waits for
// the host. Only the newest hand-over counts: one that is still waiting
// when a newer one comes is dropped, and the result of one that a newer one
// overtook while it ran is dropped too. A failure comes back to the host
// module's window (HostSession.h) as a posted message and is told once on
// stderr there.
#pragma once

#include <functional>
#include <string>

#include "pmwin.h"

namespace pm::wp {

// Runs on the hand-over thread; gives the line to tell on stderr, or an
// empty string when the host took it.
using HostJob = std::function<std::string()>;

// Queues a hand-over in place of any that waits; returns its number.
ULONG HandToHost(HostJob job);
// Queues work that may be dropped (work ahead of a hand-over to come) only
// when no hand-over waits, which it would displace; false when one does.
bool HandToHostUnlessOneWaits(HostJob job);

// For the host window's kHostMsgHandedOver (mp1 the number): tells the
// failure of that hand-over, when it is still the newest.
void TakeHostHandOver(ULONG number);

// Drops what waits and the result of what runs (the prefix changes).
void CancelHostHandOvers();

// Calls fn once no hand-over waits or runs: at once, on the calling thread,
// when none does; else on the hand-over thread when the last one ends. Work
// that can wait (the desktop's kept copy of its picture) so leaves the
// processors to the host while it takes a new picture.
void WhenHostIdle(std::function<void()> fn);

}  // namespace pm::wp
