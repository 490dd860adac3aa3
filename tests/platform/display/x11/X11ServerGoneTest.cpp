// An X server that goes away under the open window: libX11 does not end the
// program, which is asked to close as by the window's close button, once,
// and goes on (its loop then waits for wake-ups alone).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/x11/X11Display.h"
#include "platform/display/x11/XWindowTests.h"
#include "win/Input.h"

namespace {

// Lets the window look at the X server n times; how many WM_QUIT came.
int LookAndCountQuits(HAB hab, int n) {
    int quits = 0;
    for (int i = 0; i < n; ++i) {
        pm::win::QueryIdleSource()->OnIdle(0);
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
            if (qmsg.msg == WM_QUIT)
                ++quits;
            else
                WinDispatchMsg(hab, &qmsg);
        }
    }
    return quits;
}

// One test, one process (ctest runs each alone): the platform keeps its display open to the end.
TEST(X11ServerGone, TheProgramIsAskedToCloseOnceAndGoesOn) {
    if (!pm::test::Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh installs it)";
    auto x = std::make_unique<pm::test::PrivateX>("640x480x24");
    ASSERT_FALSE(x->Display().empty()) << "Xvfb did not start";
    pm::test::Env env;
    pm::test::TempPrefix prefix;
    pm::test::Watchdog watchdog{60, "the test of a server gone did not finish"};
    const HAB hab = pm::test::OpenWindow(env, x->Display());
    ASSERT_TRUE(hab) << "the window did not open";
    EXPECT_EQ(LookAndCountQuits(hab, 3), 0) << "asked to close with the server there";
    x.reset();  // the X server ends
    // No main frame: the close request is WM_QUIT, and it comes once.
    EXPECT_EQ(LookAndCountQuits(hab, 5), 1);
    EXPECT_EQ(LookAndCountQuits(hab, 5), 0);
    pm::display::x11::Present();
    pm::display::x11::ShowPointer(SPTR_WAIT);
    WinTerminate(hab);
}

}  // namespace
