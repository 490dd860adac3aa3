// The Wayland window on a sway of the test's own: what the window hands the
// compositor, counted, and what the compositor then shows, read back with
// grim. A one-row change of a list is one commit of about that row; the
// output shows the screen pel for pel, and on an output of scale 2 each pel
// as a 2 x 2 block with the screen's size taken from the output (auto).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <string>

#include "display/Display.h"
#include "display/wayland/WaylandDisplay.h"
#include "dos/Busy.h"
#include "os2.h"
#include "platform/wp/host/HostTestSupport.h"
#include "support/Sway.h"
#include "support/VirtualInputClient.h"
#include "win/Input.h"

namespace {

using pm::display::wayland::PresentCounts;
using pm::display::wayland::QueryPresentCounts;
using pm::gpi::Surface;

// Pels of the screen that the output does not show as they are; the window
// is at the output's top-left corner, each pel a scale x scale block.
int Differing(const Surface& screen, const Surface& shown, int scale) {
    int differ = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            for (int d = 0; d < scale * scale; ++d) {
                const int wx = x * scale + d % scale, wyTop = (screen.height - 1 - y) * scale + d / scale;
                if (wx >= shown.width || wyTop >= shown.height) return -1;
                differ += (shown.At(wx, shown.height - 1 - wyTop) & 0xFFFFFF) != (screen.At(x, y) & 0xFFFFFF);
            }
    return differ;
}

struct Output {
    int cx, cy, scale;
    const char* screen;  // PM_SCREEN
};

class WaylandWindow : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override {
        if (const std::string missing = sway_.Missing(); !missing.empty()) GTEST_SKIP() << missing;
        ASSERT_TRUE(sway_.Running()) << sway_.Failure();
        env_.Set("DISPLAY", std::nullopt);
        env_.Set("XDG_RUNTIME_DIR", sway_.RuntimeDir());
        env_.Set("WAYLAND_DISPLAY", sway_.Socket());
        env_.Set("PM_DISPLAY", std::nullopt);  // chosen as a session without X11 chooses it
        env_.Set("PM_SCREEN", GetParam().screen);
        hab_ = WinInitialize(0);
        ASSERT_TRUE(hab_) << "the display did not open";
        ASSERT_TRUE(pm::display::wayland::IsOpen()) << "not the Wayland window";
        ASSERT_TRUE(WinCreateMsgQueue(hab_, 0));
        const int cx = pm::display::ScreenWidth(), cy = pm::display::ScreenHeight();
        ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "List", 0, NULLHANDLE, 0, nullptr);
        ASSERT_TRUE(frame_);
        list_ = WinCreateWindow(frame_, WC_LISTBOX, "", WS_VISIBLE | LS_NOADJUSTPOS, 0, 0, 0, 0, frame_, HWND_TOP,
                                FID_CLIENT, nullptr, nullptr);
        ASSERT_TRUE(list_);
        for (int i = 0; i < 40; ++i) {
            char sz[32];
            std::snprintf(sz, sizeof sz, "PICTURE%02d.BMP", i);
            WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(sz));
        }
        WinSetWindowPos(frame_, HWND_TOP, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        Pump();
    }
    void TearDown() override {
        if (hab_) {
            WinDestroyWindow(frame_);
            WinTerminate(hab_);
        }
    }

    void Pump() {
        QMSG qmsg;
        for (int round = 0; round < 3; ++round) {
            while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
            pm::win::QueryIdleSource()->OnIdle(0);
        }
    }

    // The compositor shows the screen: it may take a frame or two to place
    // and draw the window, so the loop runs until it does (or the watchdog),
    // or what runs instead of the loop.
    ::testing::AssertionResult Shows(int scale, const std::function<void()>& meanwhile = nullptr) {
        std::string error;
        int differ = 0;
        for (int look = 0; look < 50; ++look) {
            Surface shown;
            if (!sway_.Grab(&shown, &error)) return ::testing::AssertionFailure() << error;
            differ = Differing(pm::display::Screen(), shown, scale);
            if (differ == 0) return ::testing::AssertionSuccess();
            if (meanwhile)
                meanwhile();
            else
                Pump();
        }
        // The last look is kept for whoever reads the failure.
        const std::string kept = std::string(TAMRIND_BUILD_DIR) + "/artifacts/wayland-window.png";
        std::filesystem::create_directories(std::string(TAMRIND_BUILD_DIR) + "/artifacts");
        sway_.Run("grim " + kept);
        return ::testing::AssertionFailure()
               << differ << " output pixels differ at scale " << scale << " (" << kept << ")";
    }

    pm::test::PrivateSway sway_{GetParam().cx, GetParam().cy, GetParam().scale};
    pm::test::Env env_;
    pm::test::TempPrefix prefix_;
    pm::test::Watchdog watchdog_{90, "the Wayland window test did not finish"};
    HAB hab_ = NULLHANDLE;
    HWND frame_ = NULLHANDLE, list_ = NULLHANDLE;
};

// Each case in a process of its own, as ctest runs them: the platform keeps
// its display open to the end.
TEST_P(WaylandWindow, OneRowChangesSendOneUpdateAndTheOutputShowsTheScreen) {
    const int scale = GetParam().scale;
    const int cx = pm::display::ScreenWidth(), cy = pm::display::ScreenHeight();
    // auto: the output's size in its own units.
    if (std::string(GetParam().screen) == "auto") {
        EXPECT_EQ(cx, GetParam().cx / scale);
        EXPECT_EQ(cy, GetParam().cy / scale);
    }
    EXPECT_EQ(pm::display::wayland::QueryPlacement().Scale(), scale);
    EXPECT_TRUE(Shows(scale));
    for (const bool select : {true, false}) {
        const Surface before = pm::display::Screen();
        const PresentCounts was = QueryPresentCounts();
        WinSendMsg(list_, LM_SELECTITEM, MPFROMLONG(3), MPFROMLONG(select ? TRUE : FALSE));
        Pump();
        const PresentCounts now = QueryPresentCounts();
        const Surface& after = pm::display::Screen();
        int x0 = cx, x1 = 0, y0 = cy, y1 = 0;
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x)
                if (before.At(x, y) != after.At(x, y))
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        ASSERT_LT(x0, x1) << "selecting a row changed nothing";
        EXPECT_EQ(now.updates - was.updates, 1u);
        EXPECT_LE(now.rects - was.rects, 2u);
        EXPECT_GE(now.pixels - was.pixels, uint64_t(x1 - x0) * uint64_t(y1 - y0) * uint64_t(scale * scale));
        EXPECT_LE(now.pixels - was.pixels, uint64_t(cx) * uint64_t(cy) * uint64_t(scale * scale) / 10);
        // The buffer drawn into had to catch up with the one shown before.
        EXPECT_TRUE(Shows(scale)) << (select ? "selected" : "deselected");
    }
}

// While the program's only thread works, the loop does not run, but the base
// services call the busy hook now and then: a window the compositor resizes
// meanwhile is drawn again at its new size, as last painted.
class BusyWaylandWindow : public WaylandWindow {};

TEST_P(BusyWaylandWindow, AWindowResizedWhileTheThreadIsBusyShowsTheScreenAtItsNewScale) {
    ASSERT_TRUE(Shows(1));
    const int cx = pm::display::ScreenWidth(), cy = pm::display::ScreenHeight();
    const std::string resize = "[app_id=" + std::string(program_invocation_short_name) + "] resize set " +
                               std::to_string(2 * cx) + " " + std::to_string(2 * cy) + ", move position 0 0";
    ASSERT_EQ(sway_.Sway(resize), 0) << resize;
    const PresentCounts was = QueryPresentCounts();
    EXPECT_TRUE(Shows(2, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(35));
        pm::dos::WhileBusy();
    }));
    EXPECT_GT(QueryPresentCounts().updates, was.updates);
    EXPECT_EQ(pm::display::wayland::QueryPlacement().Scale(), 2);
}

// The program's pointer shape over the window: the wait pointer shows at
// once, without the loop running (a program sets it before long work), and
// the arrow comes back.
class PointerOverWaylandWindow : public WaylandWindow {};

TEST_P(PointerOverWaylandWindow, TheWaitPointerShowsAtOnceAndTheArrowComesBack) {
    ASSERT_TRUE(Shows(1));
    pm::test::VirtualInput input(sway_.RuntimeDir(), sway_.Socket(), GetParam().cx, GetParam().cy);
    ASSERT_TRUE(input.Ready()) << "the virtual mouse did not start";
    Pump();  // the window takes the seat's new pointer
    // Over a part of the window that stays as it is (the list's lower rows).
    ASSERT_TRUE(input.Do("move 160 200"));
    Pump();
    const std::string around = "-c -g '140,180 48x48'";
    auto look = [&](Surface* shot) {
        std::string error;
        EXPECT_TRUE(sway_.Grab(shot, &error, around)) << error;
    };
    // The arrow, once the compositor shows the window's own.
    Surface arrow, seen;
    look(&arrow);
    auto showsOtherThan = [&](const Surface& other, bool pump) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            look(&seen);
            if (seen.pixels != other.pixels) return true;
            if (pump) Pump();
        }
        return false;
    };
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    ASSERT_TRUE(showsOtherThan(arrow, false)) << "the wait pointer did not show";
    const Surface wait = seen;
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    ASSERT_TRUE(showsOtherThan(wait, false)) << "the arrow did not come back";
    EXPECT_EQ(seen.pixels, arrow.pixels);
}

// The compositor goes away (the session ends): the program is asked to end,
// as by the window's close, and the loop goes on waiting for it to do so.
class LostWaylandWindow : public WaylandWindow {};

TEST_P(LostWaylandWindow, ACompositorThatGoesAwayClosesTheProgram) {
    ASSERT_TRUE(Shows(1));
    sway_.Stop();
    testing::internal::CaptureStderr();
    bool closed = false;
    QMSG qmsg;
    for (int round = 0; round < 20 && !closed; ++round) {
        pm::win::QueryIdleSource()->OnIdle(10);
        while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
            closed |= (qmsg.msg == WM_CLOSE && qmsg.hwnd == frame_) || qmsg.msg == WM_QUIT;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closed) << "neither WM_CLOSE to the main frame nor WM_QUIT";
    EXPECT_NE(said.find("the Wayland compositor closed the window's connection"), std::string::npos) << said;
    // Said once, however often the loop looks again.
    EXPECT_EQ(said.find("closed the window's connection"), said.rfind("closed the window's connection"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, LostWaylandWindow, ::testing::Values(Output{640, 480, 1, "320x240"}));

INSTANTIATE_TEST_SUITE_P(Outputs, PointerOverWaylandWindow, ::testing::Values(Output{640, 480, 1, "320x240"}));

INSTANTIATE_TEST_SUITE_P(Outputs, BusyWaylandWindow, ::testing::Values(Output{800, 600, 1, "320x240"}));

INSTANTIATE_TEST_SUITE_P(Outputs, WaylandWindow,
                         ::testing::Values(Output{640, 480, 1, "320x240"}, Output{1280, 800, 2, "auto"}),
                         [](const auto& info) { return "Scale" + std::to_string(info.param.scale); });

}  // namespace
