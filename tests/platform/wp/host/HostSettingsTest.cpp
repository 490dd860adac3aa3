// The settings file under the XDG config directory and the environment
// variables that override it.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "dos/HostSettings.h"

namespace {

using pm::test::Env;
using pm::test::TempDir;

// Sample lines for the first test. Spacing around '=' varies, and two lines lack a '=' or a key;
// the settings after them must still be found, so a bad line may not end the reading.
constexpr char kFile[] =
    "# the platform on this machine\n"
    "prefix = /srv/pm\n"
    "   display=sdl   \n"
    "not a setting at all\n"
    "= no key\n"
    "host_desktop = gnome\n"
    "host_desktop = kde\n"
    "lock_password_hash = $6$salt$a=b#c\n"
    "host_lock =\n";

TEST(HostSettings, EnvironmentFirstThenTheFileThenEmpty) {
    TempDir dir;
    Env env;
    env.Set("XDG_CONFIG_HOME", dir.Root().string());
    // Values set on the machine running the test would override the file, so each variable is
    // cleared first; env puts them back when the test ends.
    for (const char* var : {"PM_PREFIX", "PM_DISPLAY", "PM_SCREEN", "PM_HOST_DESKTOP", "PM_HOST_LOCK", "PM_LOCK_HASH"})
        env.Set(var, std::nullopt);
    pm::test::WriteFile(dir.Root() / "tamrind-pm" / "settings.conf", kFile);
    env.Set("PM_SCREEN", "800x600");
    env.Set("PM_DISPLAY", "");
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"prefix", "/srv/pm"},                    // from the file
        {"display", ""},                          // an empty variable still overrides
        {"screen", "800x600"},                    // from the environment alone
        {"host_desktop", "kde"},                  // the last line of a key wins
        {"lock_password_hash", "$6$salt$a=b#c"},  // '=' and '#' inside a value are kept
        {"host_lock", ""},                        // given, but empty
    };
    for (const Case& c : cases) EXPECT_EQ(pm::dos::HostSetting(c.key), c.value) << c.key;
}

TEST(HostSettings, TheFileIsReadAnewAndMayBeMissing) {
    TempDir dir;
    Env env;
    env.Set("XDG_CONFIG_HOME", dir.Root().string());
    env.Set("PM_HOST_LOCK", std::nullopt);
    EXPECT_EQ(pm::dos::HostSetting("host_lock"), "");
    // The path follows XDG_CONFIG_HOME, so that must already point into the temporary folder, or
    // this would write to the user's own settings.
    pm::test::WriteFile(pm::dos::HostSettingsFile(), "host_lock = on\n");
    EXPECT_EQ(pm::dos::HostSetting("host_lock"), "on");
    // A value remembered from the previous read would still give "on" here.
    pm::test::WriteFile(pm::dos::HostSettingsFile(), "host_lock = off\n");
    EXPECT_EQ(pm::dos::HostSetting("host_lock"), "off");
}

TEST(HostSettings, WhereTheFileIs) {
    Env env;
    struct Case {
        const char* xdg;  // null: unset
        const char* expected;
    } cases[] = {
        {"/cfg", "/cfg/tamrind-pm/settings.conf"},
        {nullptr, "/home/u/.config/tamrind-pm/settings.conf"},
        {"relative/dir", "/home/u/.config/tamrind-pm/settings.conf"},  // not absolute: ignored
        {"", "/home/u/.config/tamrind-pm/settings.conf"},
    };
    env.Set("HOME", "/home/u");
    for (const Case& c : cases) {
        // A null pointer can't be made into a std::string, so it becomes nullopt, which unsets the
        // variable; "" stays set but empty, a case of its own. Repeated calls are fine, as Env
        // saves only the value before the first.
        env.Set("XDG_CONFIG_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
        EXPECT_EQ(pm::dos::HostSettingsFile().string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(HostSettings, UnknownKeysAndHugeFilesGiveNothing) {
    TempDir dir;
    Env env;
    env.Set("XDG_CONFIG_HOME", dir.Root().string());
    env.Set("PM_PREFIX", std::nullopt);
    // The valid prefix line comes first, followed by a 70000-character comment. Getting "" for
    // prefix shows that an oversized file is refused whole, not read up to a limit.
    pm::test::WriteFile(pm::dos::HostSettingsFile(), "prefix = /a\n" + std::string(70000, '#') + "\n");
    // Capturing spans both lookups, since the messages checked below come from different calls.
    testing::internal::CaptureStderr();
    EXPECT_EQ(pm::dos::HostSetting("prefix"), "");
    EXPECT_EQ(pm::dos::HostSetting("colour"), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
    EXPECT_NE(err.find("host setting colour is not known"), std::string::npos) << err;
}

}  // namespace
