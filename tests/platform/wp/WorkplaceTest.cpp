// The Workplace Shell: window positions through the real user profile, the
// lockup and its hooks, and the desktop window's place.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <os2.h>

#include "dos/Settings.h"
#include "wp/Desktop.h"
#include "wp/Lockup.h"

namespace {

namespace fs = std::filesystem;

constexpr char kApp[] = "WpTest:SavePos";

// Runs each test in its own prefix with a message queue and a desktop window. Frame remembers only
// the last window it made, and TearDown destroys that one, so a test that makes several must
// destroy the earlier ones itself.
class Workplace : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's profiles.
        prefix_ = fs::temp_directory_path() / ("wp-test-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The prefix is set before the first window call, so that everything started below works
        // in the temporary folder.
        pm::dos::SetPrefixForTesting(prefix_);
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        ASSERT_NE(hmq_, NULLHANDLE);
        pm::wp::EnsureDesktopWindow();
    }
    void TearDown() override {
        // Undoes SetUp in reverse. A test that stopped while locked is unlocked first, and windows
        // go before the queue they belong to.
        pm::wp::Unlock();
        if (hwndFrame_) WinDestroyWindow(hwndFrame_);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
        pm::dos::SetPrefixForTesting({});
        fs::remove_all(prefix_);
    }
    HWND Frame(LONG x, LONG y, LONG cx, LONG cy) {
        ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX;
        hwndFrame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "Test", 0, NULLHANDLE, 0, nullptr);
        EXPECT_NE(hwndFrame_, NULLHANDLE);
        EXPECT_TRUE(WinSetWindowPos(hwndFrame_, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW));
        return hwndFrame_;
    }
    // The structure starts zeroed, so a failed query gives zeros and not stray values.
    static SWP Pos(HWND hwnd) {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return swp;
    }

    fs::path prefix_;
    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    HWND hwndFrame_ = NULLHANDLE;
};

TEST_F(Workplace, PositionRoundTripsThroughTheUserProfile) {
    HWND hwnd = Frame(30, 40, 300, 200);
    ASSERT_TRUE(WinStoreWindowPos(kApp, "Main Window", hwnd));
    ULONG cb = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, kApp, "Main Window", &cb));
    // The stored value has a fixed size, which the test of damaged values relies on for its
    // buffers and offsets.
    EXPECT_EQ(cb, 44u);
    // Moves the frame to a rectangle that differs in all four numbers, so that the checks below
    // can pass only if the restore really moved it back.
    WinSetWindowPos(hwnd, HWND_TOP, 5, 6, 70, 80, SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(WinRestoreWindowPos(kApp, "Main Window", hwnd));
    SWP swp = Pos(hwnd);
    EXPECT_EQ(swp.x, 30);
    EXPECT_EQ(swp.y, 40);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), 0u);
    EXPECT_FALSE(WinRestoreWindowPos(kApp, "Nothing Stored", hwnd));
}

TEST_F(Workplace, MinimisedAndMaximisedStatesComeBackWithTheirNormalRectangle) {
    const ULONG states[] = {SWP_MINIMIZE, SWP_MAXIMIZE};
    for (ULONG state : states) {
        HWND hwnd = Frame(50, 60, 320, 240);
        ASSERT_TRUE(WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, state));
        ASSERT_TRUE(WinStoreWindowPos(kApp, "State", hwnd));
        // The restore goes to a new frame with another rectangle, so both the state and the normal
        // rectangle have to come from the profile and not from what the old window remembered.
        WinDestroyWindow(hwnd);
        hwnd = Frame(1, 2, 100, 100);
        ASSERT_TRUE(WinRestoreWindowPos(kApp, "State", hwnd)) << state;
        EXPECT_EQ(Pos(hwnd).fl & (SWP_MINIMIZE | SWP_MAXIMIZE), state);
        // While minimised or maximised the frame doesn't show its normal rectangle. Restoring it
        // brings out the one that was stored.
        ASSERT_TRUE(WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE));
        SWP swp = Pos(hwnd);
        EXPECT_EQ(swp.x, 50) << state;
        EXPECT_EQ(swp.y, 60) << state;
        EXPECT_EQ(swp.cx, 320) << state;
        EXPECT_EQ(swp.cy, 240) << state;
        WinDestroyWindow(hwnd);
        // The frame is already destroyed, and clearing the handle keeps TearDown from destroying
        // it again.
        hwndFrame_ = NULLHANDLE;
    }
}

TEST_F(Workplace, DamagedStoredValueIsRefusedAndTheFrameStays) {
    HWND hwnd = Frame(10, 20, 200, 100);
    ASSERT_TRUE(WinStoreWindowPos(kApp, "Good", hwnd));
    uint8_t good[44];
    ULONG cb = sizeof good;
    ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, kApp, "Good", good, &cb));
    // clang-format off
    struct Case {
        const char* what;
        size_t at;       // byte to change; 44 = cut the value short
        uint8_t value;
    } cases[] = {
        {"magic", 0, 'X'}, {"version", 4, 7}, {"length field", 6, 40}, {"unknown state bit", 8, 0x04},
        {"both states", 8, 0x03}, {"negative width", 39, 0x80}, {"short value", 44, 0},
    };
    // clang-format on
    WinSetWindowPos(hwnd, HWND_TOP, 77, 88, 150, 90, SWP_MOVE | SWP_SIZE);
    // Each case starts from a fresh copy of the good value, so only one thing is wrong at a time.
    // Offset 44 lies past the last byte and stands for a value cut to 30 bytes. The negative width
    // sets the sign bit in the high byte of a little-endian number.
    for (const Case& c : cases) {
        uint8_t bad[44];
        std::copy(good, good + 44, bad);
        ULONG cbBad = 44;
        if (c.at < 44)
            bad[c.at] = c.value;
        else
            cbBad = 30;
        ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, kApp, "Bad", bad, cbBad));
        EXPECT_FALSE(WinRestoreWindowPos(kApp, "Bad", hwnd)) << c.what;
        SWP swp = Pos(hwnd);
        // The good value holds x 10 and width 200, so 77 and 150 show that a refused value was not
        // applied even in part.
        EXPECT_EQ(swp.x, 77) << c.what;
        EXPECT_EQ(swp.cx, 150) << c.what;
    }
}

// The hook is a plain function without a context argument, so it reports through globals. The test
// resets the count before it installs the hook.
int g_cLockupHooks = 0;
HWND g_hwndLockupSeen = NULLHANDLE;

BOOL EXPENTRY CountingLockupHook(HAB, HWND hwndLockupFrame) {
    ++g_cLockupHooks;
    g_hwndLockupSeen = hwndLockupFrame;
    return TRUE;
}

TEST_F(Workplace, EveryLockupCallsTheHooksOnce) {
    g_cLockupHooks = 0;
    // Tries the hook without a queue first and with this thread's queue if that is refused. As
    // either may have been the one installed, both are released at the end.
    ASSERT_TRUE(WinSetHook(hab_, NULLHANDLE, HK_LOCKUP, (PFN)CountingLockupHook, NULLHANDLE) ||
                WinSetHook(hab_, hmq_, HK_LOCKUP, (PFN)CountingLockupHook, NULLHANDLE));
    EXPECT_FALSE(pm::wp::IsLocked());
    ASSERT_TRUE(WinLockupSystem(hab_));
    EXPECT_TRUE(pm::wp::IsLocked());
    EXPECT_EQ(g_cLockupHooks, 1);
    EXPECT_EQ(g_hwndLockupSeen, pm::wp::LockupWindow());
    // Already locked: no second lockup.
    ASSERT_TRUE(WinLockupSystem(hab_));
    // The second call succeeds but must not run the hook again.
    EXPECT_EQ(g_cLockupHooks, 1);
    pm::wp::Unlock();
    EXPECT_FALSE(pm::wp::IsLocked());

    ASSERT_TRUE(pm::wp::LockupFromOutside());
    EXPECT_EQ(g_cLockupHooks, 2);
    pm::wp::Unlock();

    // The desktop's own lockup command, as the stand-alone build posts it.
    HWND hwndDesktop = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
    // The command is posted and not sent, so nothing locks until the loop below dispatches it.
    ASSERT_TRUE(WinPostMsg(hwndDesktop, WM_COMMAND, MPFROMLONG(WPMENUID_LOCKUP), MPFROM2SHORT(CMDSRC_MENU, TRUE)));
    QMSG qmsg;
    // Peeking doesn't wait, so the loop ends when the queue is empty, and the limit of 100 stops
    // it if messages keep coming.
    for (int i = 0; i < 100 && WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE); ++i) WinDispatchMsg(hab_, &qmsg);
    EXPECT_TRUE(pm::wp::IsLocked());
    EXPECT_EQ(g_cLockupHooks, 3);
    WinReleaseHook(hab_, NULLHANDLE, HK_LOCKUP, (PFN)CountingLockupHook, NULLHANDLE);
    WinReleaseHook(hab_, hmq_, HK_LOCKUP, (PFN)CountingLockupHook, NULLHANDLE);
}

TEST_F(Workplace, DesktopIsTheBottomMostChildAndFillsTheScreen) {
    HWND hwndDesktop = pm::wp::DesktopWindow();
    ASSERT_NE(hwndDesktop, NULLHANDLE);
    // Another child is needed here: if the desktop were alone, it would be at the bottom whatever
    // its order.
    Frame(10, 10, 100, 100);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), hwndDesktop);
    // Asking for the top leaves it at the bottom.
    WinSetWindowPos(hwndDesktop, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), hwndDesktop);
    SWP screen = Pos(HWND_DESKTOP), desk = Pos(hwndDesktop);
    EXPECT_EQ(desk.cx, screen.cx);
    EXPECT_EQ(desk.cy, screen.cy);
    // SetUp has already made the desktop, so a further call must return the same window and not a
    // second one.
    EXPECT_EQ(pm::wp::EnsureDesktopWindow(), hwndDesktop);
}

}  // namespace
