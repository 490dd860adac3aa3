// The part of a host window's idle source that every window backend shares:
// it chains in front of the source that was installed before it, and it
// keeps count of the loop's wake-ups so that a wait of the window's own
// thread never sleeps through one.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/Input.h"

namespace pm::display {

class WindowIdleSource : public IdleSource {
public:
    void Install() {
        Sink& sink = CurrentSink();
        if (sink.QueryIdleSource() == this) return;
        previous_ = sink.QueryIdleSource();
        sink.SetIdleSource(this);
    }
    void Uninstall() {
        Sink& sink = CurrentSink();
        if (sink.QueryIdleSource() == this) sink.SetIdleSource(previous_);
        previous_ = nullptr;
    }

    void Wake() final {
        ++wakes_;
        // Only a wait of the window's own thread needs ending; the exchange
        // ends it once for any number of wake-ups.
        if (waiting_.exchange(false)) EndWait();
        if (previous_) previous_->Wake();
    }

protected:
    // Ends the window thread's wait from another thread.
    virtual void EndWait() = 0;

    // The source installed before this one, which the window's loop also runs.
    bool PreviousOnIdle(int64_t msUntilTimer) { return previous_ && previous_->OnIdle(msUntilTimer); }

    // The loop is about to look at its queue: every wake-up so far is seen.
    bool Looked() {
        looked_ = wakes_.load();
        return true;
    }
    // Before the window's thread waits: false when a wake-up came since the
    // loop last looked at its queue, which may have come after that look, so
    // the loop must look again instead of waiting.
    bool MayWait() {
        waiting_ = true;
        if (wakes_.load() == looked_) return true;
        waiting_ = false;
        return false;
    }
    void WaitOver() { waiting_ = false; }

private:
    IdleSource* previous_ = nullptr;
    std::atomic<uint64_t> wakes_{0};
    uint64_t looked_ = 0;  // wakes_ when the loop last looked (the window's thread only)
    std::atomic<bool> waiting_{false};
};

}  // namespace pm::display
