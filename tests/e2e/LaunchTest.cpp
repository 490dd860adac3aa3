// How a user starts the program: the desktop entry's command line from any
// folder, and a terminal with or without a host display. The program picks
// its display and its start folder itself, so every road behaves the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/StoredSettings.h"
#include "support/Windows.h"

namespace {

using pm::test::kMainFrame;
using pm::test::kMainList;
using pm::test::kProfilePathDialog;
using pm::test::ProfilePathItem;

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The command of the installed desktop entry, with the launcher of this build
// in place of the installed one: both lie beside the program they start.
std::string DesktopEntryCommand() {
    std::ifstream in(fs::path(TAMRIND_SOURCE_DIR) / "resources" / "desktop" / "tamrind.desktop.in");
    const std::string key = "@TAMRIND_LAUNCHER@";
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Exec=", 0) == 0) {
            std::string command = line.substr(5);
            const size_t at = command.find(key);
            if (at == std::string::npos) return "";
            return command.replace(at, key.size(), Quote(std::string(TAMRIND_BUILD_DIR) + "/tamrind-launch"));
        }
    return "";
}

// Runs the command line as a desktop runs an entry's Exec line, through the
// shell, in cwd with the prefix and the script; env changes the environment.
pm::test::RunOutcome RunCommand(const std::vector<std::string>& env, const std::string& command, const fs::path& prefix,
                                const fs::path& script, const fs::path& cwd) {
    return pm::test::RunBuilt(
        {.program = "/bin/sh", .args = {"-c", command}, .prefix = prefix, .script = script, .cwd = cwd, .env = env});
}

// Started from its desktop entry in some unrelated folder, the program lists
// the sample bitmaps with the default pattern and logs beside them, leaving
// the folder it was started in untouched.
TEST(Launch, DesktopEntryStartsInTheSystemsBitmapFolder) {
    const std::string command = DesktopEntryCommand();
    ASSERT_FALSE(command.empty()) << "no Exec line naming the launcher in the desktop entry";
    pm::test::TempPrefix prefix;
    const fs::path elsewhere = prefix.Root() / "some project";
    fs::create_directories(elsewhere);

    pm::test::StoreSettings(prefix.Root(), "*.BMP", OPT_LOG);
    if (HasFatalFailure()) return;

    pm::test::WriteFile(prefix.Root() / "pick.pms", "expect-window " + kMainFrame +
                                                        "\n"
                                                        "select " +
                                                        kMainList +
                                                        " DUSK.BMP\n"
                                                        "key Enter\n"
                                                        "quit\n");
    const pm::test::RunOutcome r = RunCommand({"DISPLAY", "WAYLAND_DISPLAY", "PM_START_DIR"}, command, prefix.Root(),
                                              prefix.Root() / "pick.pms", elsewhere);
    ASSERT_EQ(r.status, 0) << command << "\n" << r.output;
    const fs::path bitmaps = prefix.Drive('C') / "OS2" / "BITMAP";
    EXPECT_EQ(pm::test::ReadFile(bitmaps / "TAMRIND.BMP"), pm::test::ReadFile(bitmaps / "DUSK.BMP"));
    EXPECT_NE(pm::test::ReadFile(bitmaps / "TAMRIND.LOG").find("DUSK.BMP selected at"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the program wrote into the folder it was started from";
}

// With PM_DISPLAY unset the program chooses: no host display, or one that
// cannot be reached, gives the headless display and a line saying so; the
// script still runs to its end. A display the user names is not second-guessed.
TEST(Launch, ChoosesTheDisplayAndSaysWhenItRunsHeadless) {
    struct Case {
        std::vector<std::string> env;  // taken out of the environment, or set in it
        bool fRuns;                    // the script runs to its end
        const char* said;              // on stderr
    };
    const Case cases[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "PM_DISPLAY"}, true, "no host display found"},
        {{"WAYLAND_DISPLAY", "PM_DISPLAY", "DISPLAY=:987"}, true, "starting on the headless display"},
        {{"WAYLAND_DISPLAY", "PM_DISPLAY=headless", "DISPLAY=:987"}, true, ""},
        {{"WAYLAND_DISPLAY", "PM_DISPLAY=x11", "DISPLAY=:987"},
         false,
         "display 'x11': no host display: cannot open the X display ':987'"},
        {{"WAYLAND_DISPLAY", "PM_DISPLAY=sdl", "DISPLAY=:987"}, false, "display 'sdl': no host display"},
    };
    for (const Case& c : cases) {
        pm::test::TempPrefix prefix;
        pm::test::WriteFile(prefix.Root() / "start.pms", "expect-window " + kProfilePathDialog +
                                                             "\n"
                                                             "click " +
                                                             ProfilePathItem(DID_OK) + "\nexpect-window " + kMainFrame +
                                                             "\n"
                                                             "quit\n");
        const pm::test::RunOutcome r =
            pm::test::RunBuilt({.prefix = prefix.Root(), .script = prefix.Root() / "start.pms", .env = c.env});
        std::string env;
        for (const std::string& e : c.env) env += (env.empty() ? "" : " ") + e;
        SCOPED_TRACE(env);
        EXPECT_EQ(r.status, 0) << r.output;
        // The profile path is stored only when the first-start dialog was answered.
        EXPECT_EQ(fs::exists(prefix.Drive('C') / "OS2" / "TAMRIND.INI"), c.fRuns) << r.output;
        if (*c.said) {
            EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        }
        if (!c.fRuns || !*c.said) {
            EXPECT_EQ(r.output.find("headless display"), std::string::npos) << r.output;
        }
    }
}

}  // namespace
