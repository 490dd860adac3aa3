// Timers on the virtual clock, and hooks.
#include "support/WinTest.h"

#include "dos/Clock.h"
#include "win/Hooks.h"
#include "win/Input.h"
#include "win/MessageLoop.h"

namespace pm::test {
namespace {

using Timers = WinTest;

// Counts the WM_TIMER messages logged since the last Clear. Window and id must both match, since
// the id alone does not identify a timer. Callers that don't clear in between get a running total.
int CountTimer(HWND hwnd, ULONG id) {
    int n = 0;
    for (const Logged& l : Recorder::Get().Log())
        if (l.hwnd == hwnd && l.msg == WM_TIMER && LONGFROMMP(l.mp1) == id) ++n;
    return n;
}

TEST_F(Timers, MinuteTimerFiresOncePerVirtualMinute) {
    HWND w = Create("w");
    ASSERT_EQ(WinStartTimer(hab_, w, 322, 60000), 322u);
    Recorder::Get().Clear();
    // One millisecond short of the period, so nothing may fire; the single millisecond after it
    // completes the minute.
    pm::win::LetTimePass(59999);
    EXPECT_EQ(CountTimer(w, 322), 0);
    pm::win::LetTimePass(1);
    EXPECT_EQ(CountTimer(w, 322), 1);
    // Three more periods pass in one call, and each must deliver its own message: 1 + 3 = 4.
    pm::win::LetTimePass(3 * 60000);
    EXPECT_EQ(CountTimer(w, 322), 4);
    ASSERT_TRUE(WinStopTimer(hab_, w, 322));
    pm::win::LetTimePass(5 * 60000);
    EXPECT_EQ(CountTimer(w, 322), 4);
    EXPECT_FALSE(WinStopTimer(hab_, w, 322)) << "a stopped timer is gone";
}

TEST_F(Timers, AllBitsSetPeriodNeverFiresEarly) {
    HWND w = Create("w");
    // As an unsigned count this is 4,294,967,295 ms, nearly fifty days. Read as a signed number it
    // would be -1 and the timer would be due at once.
    ASSERT_TRUE(WinStartTimer(hab_, w, 24, 0xFFFFFFFFu));
    Recorder::Get().Clear();
    // Thirty days are 2,592,000,000 ms, more than a 32-bit int holds, so the product has to be
    // computed in 64 bits.
    pm::win::LetTimePass(int64_t(30) * 24 * 3600 * 1000);  // thirty days
    EXPECT_EQ(CountTimer(w, 24), 0);
}

TEST_F(Timers, RestartResetsAndZeroIdAllocates) {
    HWND w = Create("w");
    WinStartTimer(hab_, w, 5, 1000);
    pm::win::LetTimePass(900);
    WinStartTimer(hab_, w, 5, 1000);  // restart: due 1000 ms from now
    Recorder::Get().Clear();
    pm::win::LetTimePass(900);
    // The restart at 900 ms moves the due time from 1000 to 1900. The clock now stands at 1800, so
    // a timer that had kept its first due time would already have fired.
    EXPECT_EQ(CountTimer(w, 5), 0);
    pm::win::LetTimePass(100);
    EXPECT_EQ(CountTimer(w, 5), 1);
    // With id 0 each call makes a new timer, even for the same window and period. The ids lie
    // above TID_USERMAX, clear of those a program picks itself.
    const ULONG a = WinStartTimer(hab_, w, 0, 500), b = WinStartTimer(hab_, w, 0, 500);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_GT(a, ULONG(TID_USERMAX));
}

TEST_F(Timers, DestroyedWindowLosesItsTimers) {
    HWND w = Create("w");
    WinStartTimer(hab_, w, 1, 10);
    WinDestroyWindow(w);
    // Clearing after the destroy drops the window's own last messages, so anything logged during
    // the next ten periods could only come from a surviving timer.
    Recorder::Get().Clear();
    pm::win::LetTimePass(100);
    EXPECT_TRUE(Recorder::Get().Log().empty());
}

TEST_F(Timers, GetMsgWaitsForTheNextTimerOnTheIdleSource) {
    // An idle source that lets virtual time run to the next timer.
    struct Driver : pm::win::IdleSource {
        int calls = 0;
        bool OnIdle(int64_t msUntilTimer) override {
            ++calls;
            // A negative value means no timer is pending. Returning false reports that there is
            // nothing to wait for; returning true says that time has moved.
            if (msUntilTimer < 0) return false;
            pm::clock::AdvanceVirtual(msUntilTimer);
            return true;
        }
    } driver;
    pm::win::SetIdleSource(&driver);
    HWND w = Create("w");
    Pump();
    WinStartTimer(hab_, w, 9, 60000);
    QMSG q;
    // No timer is due yet, so the wait must call the idle source. The driver advances the clock by
    // the time left, and the one-minute wait takes no real time. The filter admits WM_TIMER alone.
    ASSERT_TRUE(WinGetMsg(hab_, &q, NULLHANDLE, WM_TIMER, WM_TIMER));
    pm::win::SetIdleSource(nullptr);
    EXPECT_EQ(q.hwnd, w);
    EXPECT_EQ(LONGFROMMP(q.mp1), 9u);
    EXPECT_GE(driver.calls, 1);
}

using Hooks = WinTest;

// A hook is a plain function pointer with no context argument, so the calls it sees are collected
// in a global. The test empties it before use.
std::vector<std::pair<HAB, HWND>> g_lockups;
BOOL EXPENTRY LockupHook(HAB hab, HWND frame) {
    g_lockups.emplace_back(hab, frame);
    return TRUE;
}
// Never installed; it only supplies an address that differs from LockupHook's.
BOOL EXPENTRY OtherLockupHook(HAB, HWND) { return TRUE; }

TEST_F(Hooks, LockupHooksNeedAModuleAndReleaseMatchesExactly) {
    g_lockups.clear();
    PFN pfn = reinterpret_cast<PFN>(LockupHook);
    const HMODULE hmod = 0x1234;
    EXPECT_FALSE(WinSetHook(hab_, NULLHANDLE, HK_LOCKUP, pfn, NULLHANDLE)) << "system-wide needs a module";
    ASSERT_TRUE(WinSetHook(hab_, NULLHANDLE, HK_LOCKUP, pfn, hmod));
    pm::win::CallLockupHooks(0x5555);
    ASSERT_EQ(g_lockups.size(), 1u);
    EXPECT_EQ(g_lockups[0].first, hab_);
    EXPECT_EQ(g_lockups[0].second, 0x5555u);
    struct Case {
        const char* what;
        HMQ hmq;
        PFN pfn;
        HMODULE hmod;
    };
    // Each row differs from the installed hook in exactly one of procedure, module and queue. All
    // must be refused and leave the hook in place, or the matching release below would fail.
    const Case wrong[] = {
        {"other procedure", NULLHANDLE, reinterpret_cast<PFN>(OtherLockupHook), hmod},
        {"other module", NULLHANDLE, pfn, hmod + 1},
        {"other queue", hmq_, pfn, hmod},
    };
    for (const Case& c : wrong) EXPECT_FALSE(WinReleaseHook(hab_, c.hmq, HK_LOCKUP, c.pfn, c.hmod)) << c.what;
    EXPECT_TRUE(WinReleaseHook(hab_, NULLHANDLE, HK_LOCKUP, pfn, hmod));
    EXPECT_FALSE(WinReleaseHook(hab_, NULLHANDLE, HK_LOCKUP, pfn, hmod)) << "released twice";
    // The count stays at the one call made earlier, so the released hook was not called again.
    pm::win::CallLockupHooks(0x5555);
    EXPECT_EQ(g_lockups.size(), 1u);
}

// Returning TRUE takes the message away before it can be dispatched; FALSE lets it through.
BOOL EXPENTRY SwallowUser(HAB, PQMSG q, ULONG) { return q->msg == WM_USER; }

TEST_F(Hooks, InputHookCanSwallowAMessage) {
    HWND w = Create("w");
    // A hook on the program's own queue is accepted without a module, unlike the system-wide one.
    ASSERT_TRUE(WinSetHook(hab_, hmq_, HK_INPUT, reinterpret_cast<PFN>(SwallowUser), NULLHANDLE));
    Recorder::Get().Clear();
    WinPostMsg(w, WM_USER, nullptr, nullptr);
    WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
    Pump();
    EXPECT_TRUE(WinReleaseHook(hab_, hmq_, HK_INPUT, reinterpret_cast<PFN>(SwallowUser), NULLHANDLE));
    const Row expected[] = {To("w", WM_USER + 1), {0}};
    EXPECT_TRUE(Log().Matches("input hook can swallow a message", expected));
}

}  // namespace
}  // namespace pm::test
