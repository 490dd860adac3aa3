// Which system pointer the host window shows, following the program's, but
// the wait pointer only once a wait lasts. A program shows the wait pointer
// around any work that may be long, and most of it (listing a small folder,
// the refresh at every start) is over within milliseconds: shown at once,
// the pointer only flickers, and the host's first wait cursor (an animated
// theme of dozens of frames) costs more to load than the work it marks.
// Pure bookkeeping, no host library: the caller shows what it is told to.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "pmwin.h"

namespace pm::display {

class HostPointer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kWaitDelay = std::chrono::milliseconds(100);

    // The program's pointer is now iptr (SPTR_*, or 0 for none): the one the
    // host is to show now, or nothing when what it shows stays.
    std::optional<LONG> Set(LONG iptr, Clock::time_point now);
    // The program's thread looks at the host (busy, or about to wait): the
    // wait pointer once it has lasted its delay, else nothing.
    std::optional<LONG> Due(Clock::time_point now);
    // Milliseconds until a waiting wait pointer is due (rounded up), or -1.
    int64_t MsUntilDue(Clock::time_point now) const;

private:
    LONG shown_ = SPTR_ARROW;  // the host's own pointer at first
    bool waitPending_ = false;
    Clock::time_point waitSince_{};
};

}  // namespace pm::display
