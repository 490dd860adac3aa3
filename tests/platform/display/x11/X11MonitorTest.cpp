// PM_SCREEN=auto on X: the size of the monitor the window opens on (the
// primary one, else the first, as XRandR 1.5 lists them), divided by the
// desktop's scale, not the whole X screen that several monitors share.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/x11/X11Display.h"
#include "platform/wp/host/HostTestSupport.h"
#include "platform/wp/host/HostXMonitors.h"

namespace {

TEST(X11Monitor, TheHostScreenIsTheFirstMonitorOverTheDesktopsScale) {
    if (!pm::test::Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh installs it)";
    struct Case {
        const char* what;
        std::vector<int> monitors;  // widths side by side; none: the server's own one
        std::optional<std::string> gdkScale;
        int cx, cy;
    } const cases[] = {
        {"one monitor, the X screen", {}, std::nullopt, 640, 480},
        {"two monitors: the first", {400, 240}, std::nullopt, 400, 480},
        {"two monitors at scale 2", {400, 240}, "2", 200, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pm::test::PrivateX x("640x480x24");
        ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
        if (!c.monitors.empty()) {
            ASSERT_TRUE(pm::test::SplitScreen(x.Display(), c.monitors)) << "no XRandR 1.5";
        }
        pm::test::Env env;
        env.Set("DISPLAY", x.Display());
        env.Set("GDK_SCALE", c.gdkScale);
        int cx = 0, cy = 0;
        std::string error;
        EXPECT_TRUE(pm::display::x11::HostScreenSize(&cx, &cy, &error)) << error;
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        pm::display::x11::Close();
    }
}

}  // namespace
