// The host window on an X server of the test's own: what the window hands
// the host, counted, and what the X server then shows, read back from it.
// A one-row change of a list sends one update of about that row; the X
// server's picture is the screen pel for pel at scale 1, and each pel a
// 2 x 2 block once the window is twice the screen's size, a resize that the
// busy hook alone sees while the program's thread works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/x11/X11Display.h"
#include "dos/Busy.h"
#include "platform/display/x11/XWindowTests.h"
#include "gpi/Color.h"
#include "os2.h"
#include "support/ListFrame.h"
#include "platform/wp/host/HostTestSupport.h"
#include "win/Input.h"

namespace {

using pm::display::x11::PresentCounts;
using pm::display::x11::QueryPresentCounts;
using pm::gpi::Surface;

constexpr int kCx = 320, kCy = 240;  // the screen OpenWindow asks for

// What a shell command prints (with the test's DISPLAY).
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) text += buf;
        ::pclose(p);
    }
    return text;
}

// Pels of the screen that the X server does not show as they are: each pel
// is compared with its scale x scale block at the placement's corner.
int Differing(const Surface& screen, const Surface& shown, const pm::display::Placement& at, int scale) {
    int differ = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const int wx = at.x + x * scale + dx, wyTop = at.y + (screen.height - 1 - y) * scale + dy;
                    differ += (shown.At(wx, shown.height - 1 - wyTop) & 0xFFFFFF) != (screen.At(x, y) & 0xFFFFFF);
                }
    return differ;
}

class WindowSurface : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!pm::test::Installed(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup.sh installs it)";
        ASSERT_FALSE(x_.Display().empty()) << "Xvfb did not start";
        hab_ = pm::test::OpenWindow(env_, x_.Display());
        ASSERT_TRUE(hab_) << "the window did not open";
        ASSERT_EQ(pm::display::ScreenWidth(), kCx);
        const pm::test::ListFrame shown = pm::test::ShowListFrame(kCx, kCy);
        frame_ = shown.frame;
        list_ = shown.list;
        ASSERT_TRUE(frame_);
        ASSERT_TRUE(list_);
        Pump();
        const std::string id = Output("xdotool search --onlyvisible --pid " + std::to_string(::getpid()));
        window_ = std::strtoul(id.c_str(), nullptr, 10);
        ASSERT_NE(window_, 0ul) << "no host window on " << x_.Display();
    }
    void TearDown() override {
        if (hab_) {
            WinDestroyWindow(frame_);
            WinTerminate(hab_);
        }
    }

    // Everything queued is handled and the window has shown it (its host
    // events taken, as the message loop does when it goes idle).
    void Pump() {
        QMSG qmsg;
        for (int round = 0; round < 3; ++round) {
            while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
            pm::win::QueryIdleSource()->OnIdle(0);
        }
    }

    ::testing::AssertionResult Shows(int scale) {
        const pm::display::Placement at = pm::display::x11::QueryPlacement();
        Surface shown;
        std::string error;
        if (!pm::test::Grab(x_.Display(), window_, at.x * 2 + at.cx, at.y * 2 + at.cy, &shown, &error))
            return ::testing::AssertionFailure() << error;
        const int differ = Differing(pm::display::Screen(), shown, at, scale);
        if (differ) return ::testing::AssertionFailure() << differ << " host pixels differ at scale " << scale;
        return ::testing::AssertionSuccess();
    }

    // Selects or deselects a row: one row changes, and the window hands the
    // host one update that holds it and little else.
    void SelectRowAndCount(int row, bool select, int scale) {
        const Surface before = pm::display::Screen();
        const PresentCounts was = QueryPresentCounts();
        WinSendMsg(list_, LM_SELECTITEM, MPFROMLONG(row), MPFROMLONG(select ? TRUE : FALSE));
        Pump();
        const PresentCounts now = QueryPresentCounts();
        // The pels that changed: their bounding box, in host pixels.
        const Surface& after = pm::display::Screen();
        int x0 = kCx, x1 = 0, y0 = kCy, y1 = 0;
        for (int y = 0; y < kCy; ++y)
            for (int x = 0; x < kCx; ++x)
                if (before.At(x, y) != after.At(x, y))
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        ASSERT_LT(x0, x1) << "selecting row " << row << " changed nothing";
        const uint64_t changed = uint64_t(x1 - x0) * uint64_t(y1 - y0) * uint64_t(scale * scale);
        EXPECT_EQ(now.updates - was.updates, 1u);
        EXPECT_LE(now.rects - was.rects, 2u);
        EXPECT_GE(now.pixels - was.pixels, changed) << "less was sent than changed";
        // A row and its frame: far less than the screen (1/10 of it).
        EXPECT_LE(now.pixels - was.pixels, uint64_t(kCx) * kCy * scale * scale / 10)
            << "changed pels: (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
    }

    pm::test::PrivateX x_{"1024x768x24"};
    pm::test::Env env_;
    pm::test::TempPrefix prefix_;
    pm::test::Watchdog watchdog_{60, "the window test did not finish"};
    HAB hab_ = NULLHANDLE;
    HWND frame_ = NULLHANDLE, list_ = NULLHANDLE;
    unsigned long window_ = 0;
};

// One test, one process: the platform keeps its display open to the end.
TEST_F(WindowSurface, OneRowChangesSendOneUpdateAndTheHostShowsTheScreenAtScalesOneAndTwo) {
    ASSERT_EQ(pm::display::x11::QueryPlacement().Scale(), 1);
    EXPECT_TRUE(Shows(1));
    SelectRowAndCount(3, true, 1);
    EXPECT_TRUE(Shows(1));
    // Nothing changed, nothing is sent.
    const PresentCounts was = QueryPresentCounts();
    Pump();
    EXPECT_EQ(QueryPresentCounts().updates, was.updates);

    // A window of another program covers a part of ours and goes: that part
    // is sent again as the window's image holds it, and no more.
    const std::string geometry = Output("xdotool getwindowgeometry --shell " + std::to_string(window_));
    const int wx = std::atoi(geometry.substr(geometry.find("X=") + 2).c_str());
    const int wy = std::atoi(geometry.substr(geometry.find("Y=") + 2).c_str());
    const PresentCounts covered = QueryPresentCounts();
    ASSERT_TRUE(pm::test::CoverAndUncover(x_.Display(), wx + 20, wy + 30, 50, 40));
    while (QueryPresentCounts().updates == covered.updates) Pump();
    EXPECT_GE(QueryPresentCounts().pixels - covered.pixels, 50u * 40u);
    EXPECT_LE(QueryPresentCounts().pixels - covered.pixels, 2u * 50u * 40u);
    EXPECT_TRUE(Shows(1));

    // Twice the screen's size and a little: each pel is a 2 x 2 block,
    // centred, with the mouse mapped through the same placement.
    const std::string id = std::to_string(window_);
    const std::string resize = "xdotool windowmove " + id + " 0 0 windowsize " + id + " " +
                               std::to_string(2 * kCx + 6) + " " + std::to_string(2 * kCy + 4);
    ASSERT_EQ(std::system(resize.c_str()), 0) << resize;
    // The resize reaches the window as a host event; wait for it, not for
    // time, with the program's thread busy: only the busy hook looks at the
    // X server, and it must place and show the screen at its new size.
    while (pm::display::x11::QueryPlacement().Scale() != 2) pm::dos::WhileBusy();
    const pm::display::Placement at = pm::display::x11::QueryPlacement();
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 2);
    EXPECT_TRUE(Shows(2));
    // The margins (3 pixels left and right, 2 above and below) are the desktop's colour.
    pm::gpi::Pixel desktop = 0;
    ASSERT_TRUE(pm::gpi::ResolveColor(SYSCLR_BACKGROUND, false, pm::gpi::ColorRole::Background, &desktop));
    Surface shown;
    std::string error;
    const int wcx = 2 * kCx + 6, wcy = 2 * kCy + 4;
    ASSERT_TRUE(pm::test::Grab(x_.Display(), window_, wcx, wcy, &shown, &error)) << error;
    int wrong = 0;
    for (int y = 0; y < wcy; ++y)
        for (int x = 0; x < wcx; ++x)
            if (x < 3 || x >= wcx - 3 || y < 2 || y >= wcy - 2)
                wrong += (shown.At(x, y) & 0xFFFFFF) != (desktop & 0xFFFFFF);
    EXPECT_EQ(wrong, 0) << "margin pixels not in the desktop's colour";
    SelectRowAndCount(3, false, 2);
    EXPECT_TRUE(Shows(2));

    // Back to the screen's size, the loop running: scale 1 again, no margins.
    const std::string back = "xdotool windowsize " + id + " " + std::to_string(kCx) + " " + std::to_string(kCy);
    ASSERT_EQ(std::system(back.c_str()), 0) << back;
    while (pm::display::x11::QueryPlacement().Scale() != 1) Pump();
    EXPECT_EQ(pm::display::x11::QueryPlacement().x, 0);
    EXPECT_TRUE(Shows(1));
}

}  // namespace
