// The built programs run as a user runs them: a process on the headless
// display with a script, in a prefix of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "os2.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/Windows.h"

namespace {

using pm::test::kMainFrame;
using pm::test::kProfilePathDialog;
using pm::test::ProfilePathItem;

namespace fs = std::filesystem;

// The child process does the writing and the test process then reads the profiles itself, so what
// is checked is what reached the prefix, not what the program printed.
TEST(ProgramRun, StartsAndQuitsStoringTheProfileAndThePosition) {
    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    // The folder is handed to the child as its working directory, so it has to exist before the
    // run.
    fs::create_directories(work);
    pm::test::WriteFile(prefix.Root() / "start-quit.pms",
                        "# first start: accept the offered profile path\n"
                        "expect-window " +
                            kProfilePathDialog +
                            "\n"
                            "click " +
                            ProfilePathItem(DID_OK) +
                            "\n"
                            "expect-window " +
                            kMainFrame +
                            "\n"
                            "quit\n");
    const pm::test::RunOutcome r =
        pm::test::RunBuilt({.prefix = prefix.Root(), .script = prefix.Root() / "start-quit.pms", .cwd = work});
    // A fatal check, because after a failed run the profile checks below would only add misleading
    // failures.
    ASSERT_EQ(r.status, 0) << r.output;

    // Read back through the platform's own profile code, on the same prefix.
    CHAR szPath[80] = "";
    // With a null default a missing key yields length 0, so a result above zero shows that the key
    // was really stored.
    EXPECT_GT(PrfQueryProfileString(HINI_USERPROFILE, "Tamrind:Profile", "Profile Path Information", nullptr, szPath,
                                    sizeof szPath),
              0u);
    EXPECT_STREQ(szPath, "C:\\OS2\\TAMRIND.INI");
    ULONG cb = 0;
    // Only the presence of the entry is tested here; the size put into cb is ignored and
    // overwritten by the query further down.
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Tamrind:SavePos", "Main Window", &cb));
    const HINI hini = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TAMRIND.INI");
    ASSERT_NE(hini, NULLHANDLE);
    EXPECT_TRUE(PrfQueryProfileSize(hini, "Tamrind", "User Profile Information", &cb));
    // An exact byte count, so a change to the size of the stored block fails here.
    EXPECT_EQ(cb, 528u);
    PrfCloseProfile(hini);
}

// The example of the automation notes works as it says.
TEST(ProgramRun, DocumentedExampleListsAndInstalls) {
    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    fs::create_directories(work);
    // The script is read straight from the source tree, so editing the documented example changes
    // what this test runs.
    const pm::test::RunOutcome r =
        pm::test::RunBuilt({.prefix = prefix.Root(),
                            .script = fs::path(TAMRIND_SOURCE_DIR) / "docs" / "examples" / "list-and-select.pms",
                            .cwd = work});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(work / "tamrind-installed.png"));
    // The sample picture was copied onto the target whole.
    EXPECT_EQ(pm::test::ReadFile(prefix.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP"),
              pm::test::ReadFile(prefix.Drive('C') / "OS2" / "BITMAP" / "DUSK.BMP"));
}

// The dialog is answered first so that the script's last step, a click on item 999, is the one
// that fails.
TEST(ProgramRun, FailingScriptStepEndsWithItsExitCode) {
    pm::test::TempPrefix prefix;
    pm::test::WriteFile(prefix.Root() / "bad.pms", "expect-window " + kProfilePathDialog +
                                                       "\n"
                                                       "click " +
                                                       ProfilePathItem(DID_OK) + "\nclick 999\n");
    const pm::test::RunOutcome r = pm::test::RunBuilt({.prefix = prefix.Root(), .script = prefix.Root() / "bad.pms"});
    // The exact code matters: any other nonzero status would mean that the run ended for another
    // reason than a failed step.
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find("999"), std::string::npos) << r.output;
}

// NEEDED entries name the libraries the loader maps before main runs. A library opened later with
// dlopen would not be listed, so finding the name proves a link-time dependency.
TEST(ProgramRun, FullBuildNeedsTheHookLibraryAtLoadTime) {
    const std::string command = "readelf -d '" + std::string(TAMRIND_BUILD_DIR) + "/tamrind' | grep NEEDED";
    FILE* p = popen(command.c_str(), "r");
    // A non-null stream shows only that the shell could be started. If readelf is missing or grep
    // matches nothing, the text stays empty and the last check fails.
    ASSERT_NE(p, nullptr);
    std::string needed;
    // A line longer than 255 characters arrives in several pieces, and appending them joins it
    // again before the search.
    char buf[256];
    while (fgets(buf, sizeof buf, p)) needed += buf;
    pclose(p);
    EXPECT_NE(needed.find("libtamhook.so"), std::string::npos) << needed;
}

}  // namespace
