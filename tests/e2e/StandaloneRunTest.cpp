// The stand-alone program in a whole run on the prefix the full program set
// up: it starts without the first-start dialog, lists the folder the full
// program stored, installs a real OS/2 bitmap by hand, takes a typed desktop
// title, and locks the system through the desktop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../shell/tamrind.h"
#include "bitmaps/DesktopEntries.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/Windows.h"

namespace {

using pm::test::kMainFrame;
using pm::test::kMainList;
using pm::test::kMainPathField;
using pm::test::kProfilePathDialog;
using pm::test::kSettings;
using pm::test::ProfilePathItem;
using pm::test::SettingsItem;

namespace fs = std::filesystem;

// One build's program on the steps, in the prefix's work folder; its exit
// status, with what it printed in *output.
int RunBuild(const std::string& program, const fs::path& prefix, const std::string& steps, std::string* output) {
    // The script carries the program's name, so two builds run in one prefix keep separate
    // scripts.
    const fs::path script = prefix / (program + ".pms");
    pm::test::WriteFile(script, steps);
    // The work folder is not created here; the caller must have made it under the prefix.
    const pm::test::RunOutcome run =
        pm::test::RunBuilt({.program = program, .prefix = prefix, .script = script, .cwd = prefix / "work"});
    *output = run.output;
    // The status is returned instead of asserted, since fatal gtest checks need a function
    // returning void. The caller asserts and prints the output.
    return run.status;
}

// Two programs run one after the other on one prefix. The first stores the profile and installs
// XFOLDER.BMP; the second must find that profile, install PADLOCK.BMP over it and add a desktop
// title. The order cannot be swapped, because the second script has no step for the first-start
// dialog.
TEST(StandaloneRun, TakesOverThePrefixOfTheFullBuild) {
    const fs::path fixtures = fs::path(TAMRIND_FIXTURES) / "os2";
    // Each pair is the fixture's file name and the name it gets in the prefix, which the scripts
    // select in the list.
    const char* const files[][2] = {{"xfolder24-v2.bmp", "XFOLDER.BMP"}, {"padlock-rle8.bmp", "PADLOCK.BMP"}};
    // The skip leaves the test at once, before a prefix is made or a program started.
    for (const auto& f : files)
        if (!fs::exists(fixtures / f[0])) GTEST_SKIP() << "the OS/2 fixtures are not there: " << fixtures / f[0];

    pm::test::TempPrefix prefix;
    fs::create_directories(prefix.Root() / "work");
    const fs::path bitmaps = prefix.Drive('C') / "BITMAPS";
    fs::create_directories(bitmaps);
    for (const auto& f : files) {
        fs::copy_file(fixtures / f[0], bitmaps / f[1]);
        // copy_file carries over the mode of its source, so fixtures from a read-only tree would
        // give read-only copies. The mode is replaced by plain read and write for the owner.
        fs::permissions(bitmaps / f[1], fs::perms::owner_read | fs::perms::owner_write);
    }
    pm::test::WriteDesktopEntries();
    pm::dos::SetPrefixForTesting(prefix.Root());  // the programs read the profiles from disk

    // The full program's first start: the offered profile path, the folder
    // typed, one bitmap installed.
    std::string output;
    // The path is escaped twice, once for C++ and once for the script's quoted string: four
    // backslashes here are two in the script and one in the field, giving C:\BITMAPS\*.BMP. End
    // and Shift+Home select the old text first, so that typing replaces it.
    ASSERT_EQ(RunBuild("tamrind", prefix.Root(),
                       "expect-window " + kProfilePathDialog + "\nclick " + ProfilePathItem(DID_OK) +
                           "\n"
                           "expect-window " +
                           kMainFrame +
                           "\n"
                           "click " +
                           kMainPathField +
                           "\nkey End\nkey Shift+Home\ntype \"C:\\\\BITMAPS\\\\*.BMP\"\n"
                           "key Enter\n"
                           "select " +
                           kMainList + " XFOLDER.BMP\nkey Enter\nquit\n",
                       &output),
              0)
        << output;
    const fs::path target = prefix.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP";
    // Checked between the runs, because the second program overwrites the same target.
    ASSERT_EQ(pm::test::ReadFile(target), pm::test::ReadFile(bitmaps / "XFOLDER.BMP"));

    // The stand-alone program on the same prefix.
    const fs::path before = prefix.Root() / "before.txt", locked = prefix.Root() / "locked.txt";
    // The first dump is taken before any selection, so it shows what the program loaded from the
    // stored profile. The second follows Lockup and must come before quit, while the locked screen
    // still exists.
    ASSERT_EQ(RunBuild("tamrind-standalone", prefix.Root(),
                       "expect-window " + kMainFrame +
                           "\n"
                           "dump " +
                           before.string() +
                           "\n"
                           "select " +
                           kMainList +
                           " PADLOCK.BMP\nkey Enter\n"
                           "rightclick " +
                           kMainList + "\nmenu Settings\nexpect-window " + kSettings +
                           "\n"
                           "click " +
                           SettingsItem(ID_DESKTOPNAME) +
                           "\nkey End\nkey Shift+Home\ntype \"Work Desk\"\n"
                           "key Alt+PageDown\nkey Alt+F4\n"
                           "rightclick " +
                           kMainList +
                           "\nmenu Lockup\n"
                           "dump " +
                           locked.string() +
                           "\n"
                           "quit\n",
                       &output),
              0)
        << output;

    const std::string tree = pm::test::ReadFile(before);
    EXPECT_NE(tree.find("id 400 \"Tamrind\""), std::string::npos) << tree;
    // The quotes are part of the search, so the field's whole text has to match, not just a piece
    // of it.
    EXPECT_NE(tree.find("\"C:\\BITMAPS\\*.BMP\""), std::string::npos) << "the stored folder is not in the path field";
    // The target held XFOLDER.BMP after the first run, so equality with PADLOCK.BMP shows that the
    // second program did its own installation.
    EXPECT_EQ(pm::test::ReadFile(target), pm::test::ReadFile(bitmaps / "PADLOCK.BMP"));
    EXPECT_NE(pm::test::ReadFile(locked).find("WPLockupScreen"), std::string::npos) << "the system is not locked";

    // Repeated after both runs and before the profile is opened, as the block checked below must
    // be the one the programs left on disk.
    pm::dos::SetPrefixForTesting(prefix.Root());
    const HINI hini = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TAMRIND.INI");
    ASSERT_NE(hini, NULLHANDLE);
    UserProfile block{};
    // Goes in as the room in the block and comes back as the bytes copied, which is why it is
    // compared again after the query.
    ULONG cb = CB_USERPROFILE;
    // Not a fatal check, so the profile is still closed when the query fails.
    EXPECT_TRUE(PrfQueryProfileData(hini, "Tamrind", "User Profile Information", &block, &cb));
    PrfCloseProfile(hini);
    EXPECT_EQ(cb, (ULONG)CB_USERPROFILE);
    // Typed in the full program and kept through the second program's run, while the title below
    // was typed in the stand-alone one.
    EXPECT_STREQ(block.szFileSpec, "C:\\BITMAPS\\*.BMP");
    EXPECT_STREQ(block.szDesktopNameV1, "Work Desk");
    // Neither script touches the target or the decompressor, so these two values come from the
    // programs themselves.
    EXPECT_STREQ(block.szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
    EXPECT_EQ(block.idDecompressor, ID_DECOMP_NONE);
    // Installing copies a bitmap, so both sources must still be in their folder.
    for (const auto& f : files) EXPECT_TRUE(fs::exists(bitmaps / f[1])) << f[1];
}

}  // namespace
