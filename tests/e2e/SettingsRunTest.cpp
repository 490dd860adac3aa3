// The settings notebook in a whole-program run: the built program driven by a
// script, as a user opens the settings, turns to a page by its tab's letter,
// clicks and types, and closes the window by its system menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../shell/tamrind.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/StoredSettings.h"
#include "support/Windows.h"

namespace {

using pm::test::kMainFrame;
using pm::test::kMainList;
using pm::test::kSettingsBook;
using pm::test::kSettingsSysMenu;
using pm::test::SettingsItem;

namespace fs = std::filesystem;

// A prefix with a stored profile path and block and two bitmaps, and a
// working directory for the program's log.
class SettingsRun {
public:
    explicit SettingsRun(ULONG flOptions) : work_(prefix_.Root() / "work") {
        fs::create_directories(work_);
        const fs::path fixtures = fs::path(TAMRIND_FIXTURES) / "os2";
        for (const char* name : {"weasel8-v1.bmp", "padlock-rle8.bmp"}) {
            if (!fs::exists(fixtures / name)) {
                missing_ = (fixtures / name).string();
                return;
            }
        }
        fs::create_directories(prefix_.Drive('C') / "BITMAPS");
        pm::test::WriteFile(prefix_.Drive('C') / "BITMAPS" / "WEASEL.BMP",
                            pm::test::ReadFile(fixtures / "weasel8-v1.bmp"));
        pm::test::WriteFile(prefix_.Drive('C') / "BITMAPS" / "PADLOCK.BMP",
                            pm::test::ReadFile(fixtures / "padlock-rle8.bmp"));
        pm::test::StoreSettings(prefix_.Root(), "C:\\BITMAPS\\*.BMP", flOptions);
    }

    // Empty when both fixtures were found, else the path of the first one not found.
    const std::string& Missing() const { return missing_; }

    // Runs the built program with the script; the exit code, output in *pOutput.
    int Run(const std::string& script, std::string* pOutput) {
        const fs::path file = prefix_.Root() / "settings.pms";
        pm::test::WriteFile(file, script);
        const pm::test::RunOutcome run = pm::test::RunBuilt({.prefix = prefix_.Root(), .script = file, .cwd = work_});
        *pOutput = run.output;
        return run.status;
    }

    // A log that does not exist counts as 0 lines, the same as an empty one. A last line without a
    // newline still counts.
    int LogLines() const {
        std::ifstream in(work_ / "TAMRIND.LOG");
        int c = 0;
        for (std::string line; std::getline(in, line);) ++c;
        return c;
    }

    // Reads the block from the profile in the test's own process, so call it after Run(). The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failed read the caller gets the zeroed block.
    UserProfile Stored() const {
        UserProfile block{};
        const HINI hini = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TAMRIND.INI");
        // `cb` goes in as the room in the buffer and comes back as the bytes read, so the check
        // below catches a stored block of another size.
        ULONG cb = CB_USERPROFILE;
        EXPECT_TRUE(PrfQueryProfileData(hini, "Tamrind", "User Profile Information", &block, &cb));
        EXPECT_EQ(cb, (ULONG)CB_USERPROFILE);
        PrfCloseProfile(hini);
        return block;
    }

private:
    // Must stay declared before `work_`, because members are initialized in this order and `work_`
    // is built from the prefix's root.
    pm::test::TempPrefix prefix_;
    fs::path work_;
    std::string missing_;
};

// Opening the settings from the list's pop-up menu, with the focus put into
// the Program page so the notebook hears the tab letters.
const std::string kOpenSettings = "expect-window " + kMainFrame +
                                  "\n"
                                  "rightclick " +
                                  kMainList +
                                  "\n"
                                  "menu Settings\n"
                                  "expect-window " +
                                  kSettingsBook +
                                  "\n"
                                  "click " +
                                  SettingsItem(ID_PROFILEPATH) + "\n";

// Logging is on from the start so that each timed choice leaves a line to count. With a timeout of
// 2 minutes the choices fall at 120 and 240 seconds. The 239 seconds passed first hold one of
// them, whose target file `exists` confirms, and the last second brings the other. `pass` cannot
// be waiting in real time, since `timeout` would end the run after 120 seconds.
TEST(SettingsRun, TimedSelectionSwitchedOnMakesTwoChoicesInFourMinutes) {
    SettingsRun run(OPT_LOG);
    if (!run.Missing().empty()) GTEST_SKIP() << "the OS/2 fixtures are not there: " << run.Missing();
    std::string output;
    // End followed by Shift+Home selects whatever the timeout field holds, so the typed 2 replaces
    // it. Without the selection the digit would join the old number and the interval would no
    // longer be two minutes.
    const int rc = run.Run(std::string(kOpenSettings) +
                               "key Alt+T\n"
                               "click " +
                               SettingsItem(ID_TIMED) +
                               "\n"
                               "click " +
                               SettingsItem(ID_TIMEOUT) +
                               "\n"
                               "key End\n"
                               "key Shift+Home\n"
                               "type 2\n"
                               "# closing commits the page on top\n"
                               "dblclick " +
                               kSettingsSysMenu +
                               "\n"
                               "pass 239s\n"
                               "exists C:\\OS2\\BITMAP\\TAMRIND.BMP\n"
                               "pass 1s\n"
                               "quit\n",
                           &output);
    ASSERT_EQ(rc, 0) << output;
    EXPECT_EQ(run.LogLines(), 2) << output;
    // The values are read from the profile after the program has ended, so they show that closing
    // the notebook stored the page and did not just change the running program.
    const UserProfile block = run.Stored();
    EXPECT_EQ(block.fTimed, 1u);
    EXPECT_EQ(block.cTimeoutMinutes, 2u);
}

// An installation by hand before the log option leaves no log; after the
// option is set on the Options page, each one adds a line.
TEST(SettingsRun, LogOptionSetOnTheOptionsPageMakesTheLogGrow) {
    // No option bit is set, so any bit found at the end was set through the notebook.
    SettingsRun run(0);
    if (!run.Missing().empty()) GTEST_SKIP() << "the OS/2 fixtures are not there: " << run.Missing();
    std::string output;
    // Three bitmaps are installed: one before the option is set and two after it. The `exists`
    // step proves that the first installation took place, so its missing log line is due to the
    // option and not to a selection that failed. Each later `contains` looks for the bitmap just
    // chosen, so the log must have grown by then and not only at exit.
    const int rc = run.Run("expect-window " + kMainFrame +
                               "\n"
                               "select " +
                               kMainList +
                               " WEASEL.BMP\n"
                               "key Enter\n"
                               "exists C:\\OS2\\BITMAP\\TAMRIND.BMP\n" +
                               std::string(kOpenSettings) +
                               "key Alt+O\n"
                               "click " +
                               SettingsItem(ID_LOG) +
                               "\n"
                               "dblclick " +
                               kSettingsSysMenu +
                               "\n"
                               "select " +
                               kMainList +
                               " PADLOCK.BMP\n"
                               "key Enter\n"
                               "contains TAMRIND.LOG PADLOCK.BMP\n"
                               "select " +
                               kMainList +
                               " WEASEL.BMP\n"
                               "key Enter\n"
                               "contains TAMRIND.LOG WEASEL.BMP\n"
                               "quit\n",
                           &output);
    ASSERT_EQ(rc, 0) << output;
    // A count of 3 would mean that the first installation was logged with the option still off.
    EXPECT_EQ(run.LogLines(), 2) << output;
    // The whole option word is compared, so a click that also changed another option would fail
    // here.
    EXPECT_EQ(run.Stored().flOptions, (ULONG)OPT_LOG);
}

}  // namespace
