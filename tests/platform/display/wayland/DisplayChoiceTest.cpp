// Which display the platform chooses from the session, and what it does when
// the Wayland window cannot open: a display chosen for the user falls back
// to the headless one and says why; one the user named fails with the reason.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "display/Display.h"
#include "display/wayland/WaylandDisplay.h"
#include "dos/Settings.h"
#include "platform/wp/host/HostTestSupport.h"

namespace {

using std::nullopt;
using Value = std::optional<std::string>;

struct Session {
    Value display, wayland, chosen;  // DISPLAY, WAYLAND_DISPLAY, PM_DISPLAY
    const char* expected;
};

TEST(DisplayChoice, TheX11WindowWithDisplaySetElseWaylandElseHeadlessUnlessTheUserNamesOne) {
    pm::test::TempDir config;
    const Session sessions[] = {
        {":0", nullopt, nullopt, "x11"},
        {nullopt, "wayland-0", nullopt, "wayland"},
        // Xwayland: both set, the X11 window.
        {":0", "wayland-0", nullopt, "x11"},
        {":0", "wayland-0", "wayland", "wayland"},
        {nullopt, "wayland-0", "x11", "x11"},
        // The X11 window's older name stays the user's word.
        {nullopt, "wayland-0", "sdl", "sdl"},
        {nullopt, nullopt, nullopt, "headless"},
        {"", "", nullopt, "headless"},
    };
    for (const Session& s : sessions) {
        pm::test::Env env;
        env.Set("XDG_CONFIG_HOME", config.Root().string());  // no settings file
        env.Set("DISPLAY", s.display);
        env.Set("WAYLAND_DISPLAY", s.wayland);
        env.Set("PM_DISPLAY", s.chosen);
        EXPECT_EQ(pm::dos::DisplayName(), s.expected)
            << "DISPLAY=" << s.display.value_or("(unset)") << " WAYLAND_DISPLAY=" << s.wayland.value_or("(unset)")
            << " PM_DISPLAY=" << s.chosen.value_or("(unset)");
    }
}

TEST(DisplayChoice, AWaylandWindowThatCannotOpenFallsBackToHeadlessUnlessTheUserChoseIt) {
    pm::test::TempDir runtime, config;
    pm::test::TempPrefix prefix;
    pm::test::Env env;
    env.Set("XDG_CONFIG_HOME", config.Root().string());
    env.Set("XDG_RUNTIME_DIR", runtime.Root().string());
    env.Set("DISPLAY", nullopt);
    env.Set("WAYLAND_DISPLAY", "no-compositor-here");
    env.Set("PM_SCREEN", "320x240");

    env.Set("PM_DISPLAY", nullopt);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(pm::display::Open());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(pm::display::wayland::IsOpen());
    EXPECT_EQ(pm::display::ScreenWidth(), 320);
    EXPECT_NE(said.find("no window on the host display (cannot reach the Wayland compositor"), std::string::npos)
        << said;
    EXPECT_NE(said.find("starting on the headless display"), std::string::npos) << said;
    pm::display::Close();

    env.Set("PM_DISPLAY", "wayland");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pm::display::Open());
    const std::string failed = testing::internal::GetCapturedStderr();
    EXPECT_NE(failed.find("pm: display 'wayland': cannot reach the Wayland compositor"), std::string::npos) << failed;
    EXPECT_FALSE(pm::display::IsOpen());
}

}  // namespace
