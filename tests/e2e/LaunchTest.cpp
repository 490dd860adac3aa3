// How a user starts the program: the desktop entry's command line from any
// folder, and a terminal with or without a host display. The program picks
// its display and its start folder itself, so every road behaves the same.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/StoredSettings.h"
#include "platform/dos/TempPrefix.h"
#include "support/Windows.h"

namespace {

using tamrind::test::kMainFrame;
using tamrind::test::kMainList;
using tamrind::test::kProfilePathDialog;
using tamrind::test::ProfilePathItem;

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

struct RunResult {
    int exitCode = -1;
    std::string output;
};

// Runs `command` in `cwd` with the prefix and the script; `env` is put in
// front (for example "env -u DISPLAY").
RunResult RunCommand(const std::string& env, const std::string& command, const fs::path& prefix, const fs::path& script,
                     const fs::path& cwd) {
    const fs::path out = prefix / "run.out";
    const std::string line = "cd " + Quote(cwd.string()) + " && " + env + " PM_PREFIX=" + Quote(prefix.string()) +
                             " PM_SCRIPT=" + Quote(script.string()) + " timeout 120 " + command + " >" +
                             Quote(out.string()) + " 2>&1";
    const int status = std::system(line.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = pm::test::ReadFile(out);
    return r;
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

    tamrind::test::StoreSettings(prefix.Root(), "*.BMP", OPT_LOG);
    if (HasFatalFailure()) return;

    pm::test::WriteFile(prefix.Root() / "pick.pms", "expect-window " + kMainFrame +
                                                        "\n"
                                                        "select " +
                                                        kMainList +
                                                        " DUSK.BMP\n"
                                                        "key Enter\n"
                                                        "quit\n");
    const RunResult r = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u PM_START_DIR", command, prefix.Root(),
                                   prefix.Root() / "pick.pms", elsewhere);
    ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.output;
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
        const char* env;
        bool fRuns;        // the script runs to its end
        const char* said;  // on stderr
    };
    const Case cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u PM_DISPLAY", true, "no host display found"},
        {"env -u WAYLAND_DISPLAY -u PM_DISPLAY DISPLAY=:987", true, "starting on the headless display"},
        {"env -u WAYLAND_DISPLAY PM_DISPLAY=headless DISPLAY=:987", true, ""},
        {"env -u WAYLAND_DISPLAY PM_DISPLAY=x11 DISPLAY=:987", false,
         "display 'x11': no host display: cannot open the X display ':987'"},
        {"env -u WAYLAND_DISPLAY PM_DISPLAY=sdl DISPLAY=:987", false, "display 'sdl': no host display"},
    };
    for (const Case& c : cases) {
        pm::test::TempPrefix prefix;
        pm::test::WriteFile(prefix.Root() / "start.pms", "expect-window " + kProfilePathDialog +
                                                             "\n"
                                                             "click " +
                                                             ProfilePathItem(DID_OK) + "\nexpect-window " + kMainFrame +
                                                             "\n"
                                                             "quit\n");
        const RunResult r = RunCommand(c.env, Quote(std::string(TAMRIND_BUILD_DIR) + "/tamrind"), prefix.Root(),
                                       prefix.Root() / "start.pms", prefix.Root());
        SCOPED_TRACE(c.env);
        EXPECT_EQ(r.exitCode, 0) << r.output;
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
