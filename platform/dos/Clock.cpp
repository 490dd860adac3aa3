/*
 * Gives local time in milliseconds and a tick count, either from the host's clocks or from a
 * virtual clock that moves only when told to. UseVirtual switches over and AdvanceVirtual steps
 * the time; both readers look at g_virtual on each call.
 */
#include "dos/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace pm::clock {
namespace {

std::atomic<bool> g_virtual{false};
std::atomic<int64_t> g_virtualNow{0};
std::atomic<int64_t> g_virtualStart{0};
const auto g_realStart = std::chrono::steady_clock::now();

int64_t RealLocalMs() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const time_t secs = system_clock::to_time_t(now);
    struct tm local {};
    localtime_r(&secs, &local);
    const int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return (static_cast<int64_t>(secs) + local.tm_gmtoff) * 1000 + ms;
}

}  // namespace

int64_t NowMs() { return g_virtual ? g_virtualNow.load() : RealLocalMs(); }

uint32_t TickMs() {
    if (g_virtual) return static_cast<uint32_t>(g_virtualNow.load() - g_virtualStart.load());
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - g_realStart).count());
}

bool IsVirtual() { return g_virtual; }

void UseVirtual(int64_t startLocalMs) {
    g_virtualNow = startLocalMs;
    g_virtualStart = startLocalMs;
    // Set last, so a thread that sees the switch from real time also finds both start values in
    // place.
    g_virtual = true;
}

void AdvanceVirtual(int64_t ms) {
    if (g_virtual && ms > 0) g_virtualNow += ms;
}

void UseReal() { g_virtual = false; }

int64_t LocalMsFromDate(int year, int month, int day, int hour, int minute, int second, int hundredths) {
    // Days from the civil date (proleptic Gregorian), so no time zone enters.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Years begin in March here (January is 10, February 11), which puts the leap day at the end
    // of the year.
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01: era 4 gives 584388 and doe is 135080, so the result
    // is 0.
    const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    return ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + hundredths * 10LL;
}

}  // namespace pm::clock
