/*
 * Holds back the wait pointer until a wait has lasted kWaitDelay: Set notes its start, Due
 * releases it, and MsUntilDue tells the caller how long it may sleep.
 */
#include "HostPointer.h"

#include <algorithm>

namespace pm::display {

std::optional<LONG> HostPointer::Set(LONG iptr, Clock::time_point now) {
    if (iptr == SPTR_WAIT && shown_ != SPTR_WAIT) {
        // Repeated wait requests keep the first start time, so they cannot postpone the pointer.
        if (!waitPending_) waitSince_ = now;
        waitPending_ = true;
        return std::nullopt;
    }
    waitPending_ = false;
    if (iptr == shown_) return std::nullopt;
    shown_ = iptr;
    return iptr;
}

std::optional<LONG> HostPointer::Due(Clock::time_point now) {
    if (!waitPending_ || now - waitSince_ < kWaitDelay) return std::nullopt;
    waitPending_ = false;
    shown_ = SPTR_WAIT;
    return shown_;
}

int64_t HostPointer::MsUntilDue(Clock::time_point now) const {
    if (!waitPending_) return -1;
    // Rounded up so that a caller sleeping this long does not wake early: 0.2 ms left gives 1.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(waitSince_ + kWaitDelay - now);
    return std::max<int64_t>(0, left.count());
}

}  // namespace pm::display
