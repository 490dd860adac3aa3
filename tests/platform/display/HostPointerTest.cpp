// The host's pointer follows the program's at once, except the wait
// pointer, which reaches the host only once the wait has lasted its delay:
// a wait that ends sooner leaves the host's pointer as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "display/HostPointer.h"

namespace {

using pm::display::HostPointer;

constexpr LONG kNothing = -2;  // the host is told nothing

struct Step {
    int ms;   // since the sequence began
    char op;  // 's' the program sets iptr, 'd' the thread looks whether one is due
    LONG iptr;
    LONG shown;     // what the host is to show now, or kNothing
    int64_t msDue;  // MsUntilDue afterwards
};

TEST(HostPointer, TheWaitPointerReachesTheHostOnlyOnceItLasts) {
    constexpr int kDelay = int(std::chrono::duration_cast<std::chrono::milliseconds>(HostPointer::kWaitDelay).count());
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } const cases[] = {
        {"a wait over before its delay never reaches the host",
         {{0, 's', SPTR_WAIT, kNothing, kDelay},
          {kDelay / 2, 'd', 0, kNothing, kDelay - kDelay / 2},
          {kDelay - 1, 's', SPTR_ARROW, kNothing, -1},
          {kDelay * 3, 'd', 0, kNothing, -1}}},
        {"a wait that lasts shows once, at its delay, and the arrow after it at once",
         {{0, 's', SPTR_WAIT, kNothing, kDelay},
          {kDelay - 1, 'd', 0, kNothing, 1},
          {kDelay, 'd', 0, SPTR_WAIT, -1},
          {kDelay * 2, 'd', 0, kNothing, -1},
          {kDelay * 2, 's', SPTR_WAIT, kNothing, -1},
          {kDelay * 3, 's', SPTR_ARROW, SPTR_ARROW, -1}}},
        {"the wait counts from the first time it is set",
         {{0, 's', SPTR_WAIT, kNothing, kDelay},
          {kDelay - 10, 's', SPTR_WAIT, kNothing, 10},
          {kDelay, 'd', 0, SPTR_WAIT, -1}}},
        {"other pointers, and none, are shown at once and only when they change",
         {{0, 's', SPTR_ARROW, kNothing, -1},
          {1, 's', SPTR_TEXT, SPTR_TEXT, -1},
          {2, 's', SPTR_TEXT, kNothing, -1},
          {3, 's', 0, 0, -1},
          {4, 's', SPTR_ARROW, SPTR_ARROW, -1}}},
        {"a short wait over the text pointer leaves the text pointer",
         {{0, 's', SPTR_TEXT, SPTR_TEXT, -1},
          {1, 's', SPTR_WAIT, kNothing, kDelay},
          {kDelay / 2, 's', SPTR_TEXT, kNothing, -1},
          {kDelay * 2, 'd', 0, kNothing, -1}}},
        {"a pointer hidden during a wait stays hidden and nothing comes due",
         {{0, 's', SPTR_WAIT, kNothing, kDelay}, {1, 's', 0, 0, -1}, {kDelay * 2, 'd', 0, kNothing, -1}}},
    };
    const auto start = HostPointer::Clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostPointer pointer;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "at " << step.ms << " ms, " << step.op << " " << step.iptr);
            const auto now = start + std::chrono::milliseconds(step.ms);
            const std::optional<LONG> shown = step.op == 's' ? pointer.Set(step.iptr, now) : pointer.Due(now);
            EXPECT_EQ(shown.value_or(kNothing), step.shown);
            EXPECT_EQ(pointer.MsUntilDue(now), step.msDue);
        }
    }
}

}  // namespace
