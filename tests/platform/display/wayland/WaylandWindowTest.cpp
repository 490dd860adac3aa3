// The Wayland window on a sway of the test's own: what the window hands the
// compositor, counted, and what the compositor then shows, read back with
// grim. A one-row change of a list is one commit of about that row; the
// output shows the screen pel for pel, and on an output of scale 2 each pel
// as a 2 x 2 block with the screen's size taken from the output (auto).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <string>

#include "display/Display.h"
#include "display/wayland/WaylandDisplay.h"
#include "dos/Busy.h"
#include "os2.h"
#include "support/ListFrame.h"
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

// The display chosen as a session without X11 chooses it: the Wayland
// window on this sway, with the screen's size from PM_SCREEN.
void UseSway(pm::test::Env& env, const pm::test::PrivateSway& sway, const char* screen) {
    env.Set("DISPLAY", std::nullopt);
    env.Set("XDG_RUNTIME_DIR", sway.RuntimeDir());
    env.Set("WAYLAND_DISPLAY", sway.Socket());
    env.Set("PM_DISPLAY", std::nullopt);
    env.Set("PM_SCREEN", screen);
}

// Runs the loop until the output (grim's options: -o for one of several)
// shows the screen at its top-left corner, each pel a scale x scale block;
// the pixels that differ at the last look, -1 when grim fails.
int DifferingOnceShown(const pm::test::PrivateSway& sway, int scale, const std::string& options, std::string* error) {
    int differ = -1;
    for (int look = 0; look < 50 && differ != 0; ++look) {
        pm::win::QueryIdleSource()->OnIdle(20);
        Surface shown;
        if (!sway.Grab(&shown, error, options)) return -1;
        differ = Differing(pm::display::Screen(), shown, scale);
    }
    return differ;
}

struct Output {
    int cx, cy, scale;
    const char* screen;  // PM_SCREEN
};
void PrintTo(const Output& o, std::ostream* os) {
    *os << o.cx << "x" << o.cy << " at scale " << o.scale << ", PM_SCREEN=" << o.screen;
}

class WaylandWindow : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override {
        if (const std::string missing = sway_.Missing(); !missing.empty()) GTEST_SKIP() << missing;
        ASSERT_TRUE(sway_.Running()) << sway_.Failure();
        UseSway(env_, sway_, GetParam().screen);
        hab_ = WinInitialize(0);
        ASSERT_TRUE(hab_) << "the display did not open";
        ASSERT_TRUE(pm::display::wayland::IsOpen()) << "not the Wayland window";
        ASSERT_TRUE(WinCreateMsgQueue(hab_, 0));
        const int cx = pm::display::ScreenWidth(), cy = pm::display::ScreenHeight();
        const pm::test::ListFrame shown = pm::test::ShowListFrame(cx, cy);
        frame_ = shown.frame;
        list_ = shown.list;
        ASSERT_TRUE(frame_);
        ASSERT_TRUE(list_);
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

// A window still for a second holds one buffer; the next small change goes
// to a patch over it rather than wait for a second buffer to be made, also
// when it changes back to what the buffer below shows, and once still again
// the patch is merged into a whole buffer. The output shows the screen
// throughout.
class StillWaylandWindow : public WaylandWindow {
protected:
    // Longer than the window keeps its second buffer (or a patch) for.
    void BeStill() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        Pump();
    }
};

TEST_P(StillWaylandWindow, AChangeAfterAStillSecondGoesToAPatchThatIsMergedOnceStillAgain) {
    const int scale = GetParam().scale;
    const uint64_t cx = uint64_t(pm::display::ScreenWidth()), cy = uint64_t(pm::display::ScreenHeight());
    ASSERT_TRUE(Shows(scale));
    BeStill();
    BeStill();  // the second buffer, if a compositor's holding made one, is gone
    // A block of pels turned over, then back: the second time the screen is
    // again as the buffer below shows it, and the patch must show that too.
    for (const char* step : {"changed", "changed back"}) {
        const PresentCounts was = QueryPresentCounts();
        Surface& screen = pm::display::Screen();
        for (int y = 100; y < 110; ++y)
            for (int x = 40; x < 60; ++x) screen.Row(y)[x] ^= 0x00FFFFFFu;
        pm::display::Damage(40, 100, 20, 10);
        Pump();
        const PresentCounts now = QueryPresentCounts();
        EXPECT_EQ(now.patches - was.patches, 1u) << step;
        EXPECT_EQ(now.updates - was.updates, 1u) << step;
        EXPECT_LE(now.pixels - was.pixels, cx * cy * uint64_t(scale * scale) / 2) << step;
        EXPECT_TRUE(Shows(scale)) << step;
    }
    const PresentCounts was = QueryPresentCounts();
    BeStill();
    const PresentCounts merged = QueryPresentCounts();
    EXPECT_EQ(merged.updates - was.updates, 1u) << "the patch was not merged";
    EXPECT_EQ(merged.patches, was.patches);
    EXPECT_TRUE(Shows(scale)) << "merged";
    // Still again, and a change goes to the patch again.
    BeStill();
    WinSendMsg(list_, LM_SELECTITEM, MPFROMLONG(5), MPFROMLONG(TRUE));
    Pump();
    EXPECT_EQ(QueryPresentCounts().patches - merged.patches, 1u);
    EXPECT_TRUE(Shows(scale));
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
// as by the window's close, and the loop goes on waiting for it to do so
// (up to its timers, not spinning).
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
    // The loop still waits up to its next timer: it does not spin on the
    // connection that is gone.
    int looks = 0;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
         std::chrono::steady_clock::now() < end; ++looks) {
        pm::win::QueryIdleSource()->OnIdle(100);
        while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {}
    }
    EXPECT_LE(looks, 20) << "the loop did not wait once the compositor was gone";
}

// A key held on the seat's keyboard repeats at the delay and rate the
// compositor gives (wl_keyboard.repeat_info, here a delay and a rate that
// are not the window's own defaults), and stops when it is released or the
// window loses the keyboard. The bounds are the safe side of each: a repeat
// never comes before its delay, and never more often than its rate.
class RepeatingKeyWaylandWindow : public WaylandWindow {
protected:
    using Clock = std::chrono::steady_clock;
    struct Typed {
        Clock::time_point at;
        bool up;
    };
    static constexpr int kKeyA = 30;  // Linux key code of A
    static constexpr int kDelayMs = 900, kRate = 10;

    // Runs the loop for ms, noting every 'a' typed (pressed or released).
    void Loop(int ms, std::vector<Typed>* typed) {
        QMSG qmsg;
        for (const auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
            pm::win::QueryIdleSource()->OnIdle(10);
            while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
                const USHORT fs = CHARMSG_FS(qmsg.mp1);
                if (qmsg.msg == WM_CHAR && (fs & KC_CHAR) && CHARMSG_CHR(qmsg.mp2) == 'a')
                    typed->push_back({Clock::now(), (fs & KC_KEYUP) != 0});
                WinDispatchMsg(hab_, &qmsg);
            }
        }
    }
    static int Presses(const std::vector<Typed>& typed) {
        return int(std::count_if(typed.begin(), typed.end(), [](const Typed& t) { return !t.up; }));
    }

    void SetUp() override {
        WaylandWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        input_ =
            std::make_unique<pm::test::VirtualInput>(sway_.RuntimeDir(), sway_.Socket(), GetParam().cx, GetParam().cy);
        ASSERT_TRUE(input_->Ready()) << "the virtual keyboard did not start";
        ASSERT_EQ(sway_.Sway("input type:keyboard repeat_delay " + std::to_string(kDelayMs)), 0);
        ASSERT_EQ(sway_.Sway("input type:keyboard repeat_rate " + std::to_string(kRate)), 0);
        Pump();  // the window takes the seat's keyboard, its keymap and its repeat
    }
    std::unique_ptr<pm::test::VirtualInput> input_;
};

TEST_P(RepeatingKeyWaylandWindow, AHeldKeyRepeatsAtTheCompositorsRateAndStopsWhenReleased) {
    std::vector<Typed> typed;
    const auto pressed = Clock::now();
    ASSERT_TRUE(input_->Do("hold " + std::to_string(kKeyA)));
    Loop(2000, &typed);
    const auto released = Clock::now();
    ASSERT_TRUE(input_->Do("release " + std::to_string(kKeyA)));
    Loop(300, &typed);
    const auto up = std::find_if(typed.begin(), typed.end(), [](const Typed& t) { return t.up; });
    ASSERT_NE(up, typed.end()) << "the release never came";
    const int whileHeld = Presses({typed.begin(), up});
    ASSERT_GE(whileHeld, 3) << "the key did not repeat";
    const auto firstRepeat = std::find_if(typed.begin() + 1, typed.end(), [](const Typed& t) { return !t.up; });
    EXPECT_GE(firstRepeat->at - pressed, std::chrono::milliseconds(kDelayMs)) << "repeated before the delay";
    const int most = 1 +
                     int(std::chrono::duration_cast<std::chrono::milliseconds>(released - pressed).count() - kDelayMs) *
                         kRate / 1000 +
                     2;
    EXPECT_LE(whileHeld, most) << "repeated faster than the compositor's rate";
    // Released: nothing more.
    const size_t before = typed.size();
    Loop(500, &typed);
    EXPECT_EQ(typed.size(), before) << "the key went on repeating after its release";
}

TEST_P(RepeatingKeyWaylandWindow, AHeldKeyStopsRepeatingWhenTheWindowLosesTheKeyboard) {
    std::vector<Typed> typed;
    ASSERT_TRUE(input_->Do("hold " + std::to_string(kKeyA)));
    for (int i = 0; i < 40 && Presses(typed) < 2; ++i) Loop(100, &typed);
    ASSERT_GE(Presses(typed), 2) << "the key did not repeat";
    // Another workspace: the compositor takes the keyboard from the window.
    ASSERT_EQ(sway_.Sway("workspace 2"), 0);
    Loop(100, &typed);  // the keyboard's leave, and a repeat due before it
    const int atLeave = Presses(typed);
    Loop(800, &typed);
    EXPECT_EQ(Presses(typed), atLeave) << "the key went on repeating without the keyboard";
    ASSERT_TRUE(input_->Do("release " + std::to_string(kKeyA)));
}

// Two outputs of different sizes: PM_SCREEN=auto is the size of the output
// the compositor puts the window on (the focused one), not the first one's,
// and the window shows the screen there.
struct FocusedOutput {
    const char* name;
    int cx, cy;
};
void PrintTo(const FocusedOutput& o, std::ostream* os) { *os << o.name << " focused, " << o.cx << "x" << o.cy; }

class AutoOnTwoOutputs : public ::testing::TestWithParam<FocusedOutput> {
protected:
    pm::test::PrivateSway sway_{640, 480, 1, "", 2};
    pm::test::Env env_;
    pm::test::TempPrefix prefix_;
    pm::test::Watchdog watchdog_{90, "the two-output test did not finish"};
};

TEST_P(AutoOnTwoOutputs, TheScreenIsTheSizeOfTheOutputTheWindowIsOn) {
    if (const std::string missing = sway_.Missing(); !missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(sway_.Running()) << sway_.Failure();
    ASSERT_EQ(sway_.Sway("output HEADLESS-2 resolution 800x600 position 640 0"), 0);
    ASSERT_EQ(sway_.Sway(std::string("focus output ") + GetParam().name), 0);
    UseSway(env_, sway_, "auto");
    const HAB hab = WinInitialize(0);
    ASSERT_TRUE(hab);
    ASSERT_TRUE(pm::display::wayland::IsOpen());
    EXPECT_EQ(pm::display::ScreenWidth(), GetParam().cx);
    EXPECT_EQ(pm::display::ScreenHeight(), GetParam().cy);
    ASSERT_TRUE(WinCreateMsgQueue(hab, 0));
    // The output shows the screen (the desktop) whole, pel for pel.
    std::string error;
    EXPECT_EQ(DifferingOnceShown(sway_, 1, std::string("-o ") + GetParam().name, &error), 0)
        << "the output " << GetParam().name << " does not show the screen " << error;
    WinTerminate(hab);
}

// An output of a fractional scale: the window's buffers are the output's
// pixels it covers (wp_viewporter), so it shows the screen at the whole part
// of the scale pel for pel, as the X11 window does, instead of a buffer at
// the next whole scale that the compositor shrinks (and blurs).
struct FractionalOutput {
    int cx, cy;
    const char* scale;   // sway's output scale
    const char* screen;  // PM_SCREEN
    int screenCx, screenCy, whole;
};
void PrintTo(const FractionalOutput& o, std::ostream* os) {
    *os << o.cx << "x" << o.cy << " at scale " << o.scale << ", PM_SCREEN=" << o.screen;
}

class FractionalScale : public ::testing::TestWithParam<FractionalOutput> {
protected:
    pm::test::PrivateSway sway_{GetParam().cx, GetParam().cy};
    pm::test::Env env_;
    pm::test::TempPrefix prefix_;
    pm::test::Watchdog watchdog_{90, "the fractional scale test did not finish"};
};

TEST_P(FractionalScale, TheOutputShowsEachPelAsABlockOfTheWholePartOfTheScale) {
    if (const std::string missing = sway_.Missing(); !missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(sway_.Running()) << sway_.Failure();
    ASSERT_EQ(sway_.Sway(std::string("output '*' scale ") + GetParam().scale), 0);
    UseSway(env_, sway_, GetParam().screen);
    const HAB hab = WinInitialize(0);
    ASSERT_TRUE(hab);
    ASSERT_TRUE(pm::display::wayland::IsOpen());
    EXPECT_EQ(pm::display::ScreenWidth(), GetParam().screenCx);
    EXPECT_EQ(pm::display::ScreenHeight(), GetParam().screenCy);
    ASSERT_TRUE(WinCreateMsgQueue(hab, 0));
    std::string error;
    EXPECT_EQ(DifferingOnceShown(sway_, GetParam().whole, "", &error), 0) << error;
    EXPECT_EQ(pm::display::wayland::QueryPlacement().Scale(), GetParam().whole);
    // The mouse over an output pixel is over the pel that pixel shows.
    pm::test::VirtualInput input(sway_.RuntimeDir(), sway_.Socket(), GetParam().cx, GetParam().cy);
    ASSERT_TRUE(input.Ready()) << "the virtual mouse did not start";
    const int x = 3 * 33, y = 3 * 17;  // pixels the fraction maps exactly
    ASSERT_TRUE(input.Do("move " + std::to_string(x) + " " + std::to_string(y)));
    POINTL at{-1, -1};
    for (int look = 0; look < 50 && at.x != x / GetParam().whole; ++look) {
        QMSG qmsg;
        pm::win::QueryIdleSource()->OnIdle(20);
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
        WinQueryPointerPos(HWND_DESKTOP, &at);
    }
    EXPECT_EQ(at.x, x / GetParam().whole);
    EXPECT_EQ(at.y, GetParam().screenCy - 1 - y / GetParam().whole);
    WinTerminate(hab);
}

INSTANTIATE_TEST_SUITE_P(Outputs, FractionalScale,
                         ::testing::Values(FractionalOutput{990, 720, "1.5", "330x240", 330, 240, 1},
                                           FractionalOutput{990, 720, "1.5", "auto", 660, 480, 1},
                                           FractionalOutput{1650, 1200, "2.5", "330x240", 330, 240, 2}),
                         [](const auto& info) {
                             std::string name = std::string("Scale") + info.param.scale + info.param.screen;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Outputs, AutoOnTwoOutputs,
                         ::testing::Values(FocusedOutput{"HEADLESS-1", 640, 480},
                                           FocusedOutput{"HEADLESS-2", 800, 600}),
                         [](const auto& info) {
                             return std::string(info.param.name).substr(9) == "1" ? "First" : "Second";
                         });

// Named by the output's scale, so the names stay the same from build to build.
std::string OutputName(const ::testing::TestParamInfo<Output>& info) {
    return "Scale" + std::to_string(info.param.scale);
}

INSTANTIATE_TEST_SUITE_P(Outputs, RepeatingKeyWaylandWindow, ::testing::Values(Output{640, 480, 1, "320x240"}),
                         OutputName);

INSTANTIATE_TEST_SUITE_P(Outputs, LostWaylandWindow, ::testing::Values(Output{640, 480, 1, "320x240"}), OutputName);

INSTANTIATE_TEST_SUITE_P(Outputs, PointerOverWaylandWindow, ::testing::Values(Output{640, 480, 1, "320x240"}),
                         OutputName);

INSTANTIATE_TEST_SUITE_P(Outputs, StillWaylandWindow,
                         ::testing::Values(Output{640, 480, 1, "320x240"}, Output{1280, 800, 2, "auto"}), OutputName);

INSTANTIATE_TEST_SUITE_P(Outputs, BusyWaylandWindow, ::testing::Values(Output{800, 600, 1, "320x240"}), OutputName);

INSTANTIATE_TEST_SUITE_P(Outputs, WaylandWindow,
                         ::testing::Values(Output{640, 480, 1, "320x240"}, Output{1280, 800, 2, "auto"}), OutputName);

}  // namespace
