// The bitmap library in a whole-program run: the built program lists a
// folder of real OS/2 bitmaps, installs one by hand and one at random, and
// the target file, the desktop on the screen and the log show both.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../shell/tamrind.h"
#include "bitmaps/DesktopEntries.h"
#include "display/Png.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/StoredSettings.h"
#include "support/Windows.h"

namespace {

using pm::test::kMainFrame;
using pm::test::kMainList;
using pm::test::kMainPathField;

namespace fs = std::filesystem;
using pm::test::StoreSettings;

// The built program on a script in that prefix, started in cwd.
pm::test::RunOutcome RunTamrind(const fs::path& prefix, const char* script, const fs::path& cwd) {
    return pm::test::RunBuilt({.prefix = prefix, .script = prefix / script, .cwd = cwd});
}

// A screenshot shows the picture as the desktop (or the lockup screen)
// shows it, decoded and scaled to the screen, in its cx x cy top-left
// corner; the whole screen when cx and cy are 0.
::testing::AssertionResult Shows(const fs::path& screenshot, const std::string& bitmap, int cx, int cy) {
    pm::gpi::Surface shot, picture;
    std::string error;
    if (!pm::display::ReadPng(screenshot.string(), &shot, &error))
        return ::testing::AssertionFailure() << screenshot << ": " << error;
    const std::vector<uint8_t> bytes(bitmap.begin(), bitmap.end());
    if (!pm::gpi::DecodePicture(bytes, &picture, &error)) return ::testing::AssertionFailure() << error;
    const pm::gpi::Surface scaled =
        pm::gpi::Resample(picture, RECTL{0, 0, picture.width, picture.height}, shot.width, shot.height);
    if (cx == 0 && cy == 0) cx = shot.width, cy = shot.height;
    int cDiffer = 0;
    for (int y = shot.height - cy; y < shot.height; ++y)
        for (int x = 0; x < cx; ++x) cDiffer += (shot.At(x, y) & 0xFFFFFF) != (scaled.At(x, y) & 0xFFFFFF);
    if (cDiffer)
        return ::testing::AssertionFailure() << cDiffer << " of " << cx * cy << " pels differ in " << screenshot;
    return ::testing::AssertionSuccess();
}

// The top-left corner, outside the centred main window.
::testing::AssertionResult CornerShows(const fs::path& screenshot, const std::string& bitmap) {
    return Shows(screenshot, bitmap, 24, 24);
}

// Writable copies of fixtures in a folder of the boot drive: the target
// takes the permissions of the file copied onto it, and a read-only target
// would refuse the next installation.
void CopyFixtures(const fs::path& folder, std::initializer_list<std::pair<const char*, const char*>> files) {
    fs::create_directories(folder);
    for (const auto& [fixture, name] : files) {
        fs::copy_file(fs::path(TAMRIND_FIXTURES) / "os2" / fixture, folder / name);
        fs::permissions(folder / name, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(BitmapRun, ListsInstallsByHandAndAtRandom) {
    const fs::path fixtures = fs::path(TAMRIND_FIXTURES) / "os2";
    const char* const files[][2] = {
        {"xfolder24-v2.bmp", "XFOLDER.BMP"}, {"padlock-rle8.bmp", "PADLOCK.BMP"}, {"weasel8-v1.bmp", "WEASEL.BMP"}};
    for (const auto& f : files)
        if (!fs::exists(fixtures / f[0])) GTEST_SKIP() << "the OS/2 fixtures are not there: " << fixtures / f[0];

    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    fs::create_directories(work);
    const fs::path bitmaps = prefix.Drive('C') / "BITMAPS";
    CopyFixtures(bitmaps, {{files[0][0], files[0][1]}, {files[1][0], files[1][1]}, {files[2][0], files[2][1]}});

    // The folder and the log on, with the desktop's entries.
    StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
    pm::test::WriteDesktopEntries();
    pm::dos::SetPrefixForTesting(prefix.Root());  // closes the system profiles: the program reads them from disk

    // The clock starts on a whole second at 0 hundredths: the start-up seed
    // is 0, so the first random draw is 0 and takes the first item.
    const fs::path hand = prefix.Root() / "hand.png", random = prefix.Root() / "random.png";
    pm::test::WriteFile(prefix.Root() / "bitmaps.pms",
                        "clock 1993-12-31 23:58:00\n"
                        "expect-window " +
                            kMainFrame +
                            "\n"
                            "select " +
                            kMainList +
                            " XFOLDER.BMP\n"
                            "key Enter\n"
                            "exists C:\\OS2\\BITMAP\\TAMRIND.BMP\n"
                            "screenshot " +
                            hand.string() +
                            "\n"
                            "pass 2m\n"
                            "rightclick " +
                            kMainList +
                            "\n"
                            "menu Bitmap\n"
                            "menu Random\n"
                            "screenshot " +
                            random.string() +
                            "\n"
                            "quit\n");
    const pm::test::RunOutcome run = RunTamrind(prefix.Root(), "bitmaps.pms", work);
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_EQ(pm::test::ReadFile(prefix.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP"),
              pm::test::ReadFile(bitmaps / "PADLOCK.BMP"));
    EXPECT_EQ(pm::test::ReadFile(work / "TAMRIND.LOG"),
              "C:\\BITMAPS\\XFOLDER.BMP selected at 23:58 on 1993/12/31\r\n"
              "C:\\BITMAPS\\PADLOCK.BMP selected at 0:00 on 1994/01/01\r\n");
    EXPECT_TRUE(CornerShows(hand, pm::test::ReadFile(bitmaps / "XFOLDER.BMP")));
    EXPECT_TRUE(CornerShows(random, pm::test::ReadFile(bitmaps / "PADLOCK.BMP")));
    for (const auto& f : files) EXPECT_TRUE(fs::exists(bitmaps / f[1])) << f[1];
}

// The desktop keeps its picture from one run to the next: the second run
// shows at its start what the first installed, and, changing the bitmap
// only on lockup, locks up to the picture that the lockup's random choice
// installs, not to the one before it.
TEST(BitmapRun, TheDesktopAndTheLockupKeepTheirPictureAcrossRuns) {
    const fs::path fixtures = fs::path(TAMRIND_FIXTURES) / "os2";
    for (const char* f : {"xfolder24-v2.bmp", "padlock-rle8.bmp", "weasel8-v1.bmp"})
        if (!fs::exists(fixtures / f)) GTEST_SKIP() << "the OS/2 fixtures are not there: " << fixtures / f;

    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    fs::create_directories(work);
    const fs::path first = prefix.Drive('C') / "FIRST", second = prefix.Drive('C') / "SECOND";
    CopyFixtures(first, {{"xfolder24-v2.bmp", "XFOLDER.BMP"}});
    CopyFixtures(second, {{"padlock-rle8.bmp", "PADLOCK.BMP"}, {"weasel8-v1.bmp", "WEASEL.BMP"}});
    StoreSettings(prefix.Root(), "C:\\FIRST\\*.BMP", 0);
    pm::test::WriteDesktopEntries();
    pm::dos::SetPrefixForTesting(prefix.Root());

    pm::test::WriteFile(prefix.Root() / "first.pms", "expect-window " + kMainFrame +
                                                         "\n"
                                                         "select " +
                                                         kMainList + " XFOLDER.BMP\nkey Enter\nquit\n");
    const pm::test::RunOutcome firstRun = RunTamrind(prefix.Root(), "first.pms", work);
    ASSERT_EQ(firstRun.status, 0) << firstRun.output;

    StoreSettings(prefix.Root(), "C:\\SECOND\\*.BMP", OPT_ONLY_ON_LOCKUP | OPT_RANDOM_AT_LOCKUP);
    pm::dos::SetPrefixForTesting(prefix.Root());
    const fs::path start = prefix.Root() / "start.png", locked = prefix.Root() / "locked.png",
                   unlocked = prefix.Root() / "unlocked.png";
    pm::test::WriteFile(prefix.Root() / "second.pms", "expect-window " + kMainFrame +
                                                          "\n"
                                                          "screenshot " +
                                                          start.string() +
                                                          "\n"
                                                          "rightclick " +
                                                          kMainList +
                                                          "\n"
                                                          "menu Lockup\n"
                                                          "screenshot " +
                                                          locked.string() +
                                                          "\n"
                                                          "key Space\n"
                                                          "screenshot " +
                                                          unlocked.string() +
                                                          "\n"
                                                          "quit\n");
    const pm::test::RunOutcome secondRun = RunTamrind(prefix.Root(), "second.pms", work);
    ASSERT_EQ(secondRun.status, 0) << secondRun.output;

    const std::string xfolder = pm::test::ReadFile(first / "XFOLDER.BMP");
    const std::string target = pm::test::ReadFile(prefix.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP");
    EXPECT_TRUE(target == pm::test::ReadFile(second / "PADLOCK.BMP") ||
                target == pm::test::ReadFile(second / "WEASEL.BMP"))
        << "the lockup's random choice was installed";
    EXPECT_TRUE(CornerShows(start, xfolder));
    EXPECT_TRUE(Shows(locked, target, 0, 0)) << "the lockup screen shows the new target";
    // Only the target changed at the lockup: the desktop was not told.
    EXPECT_TRUE(CornerShows(unlocked, xfolder));
}

// A folder deep in a home directory, with names beyond ASCII: the script
// (UTF-8, as any text file on the host) types the folder, picks the items
// by the names it sees, installs one, deletes another and installs a third.
TEST(BitmapRun, NamesWithAccentsAndForeignLettersWorkLikeAnyOther) {
    const fs::path fixtures = fs::path(TAMRIND_FIXTURES) / "os2";
    const char* const files[][2] = {{"xfolder24-v2.bmp", "caf\xC3\xA9.bmp"},
                                    {"padlock-rle8.bmp",
                                     "na\xC3\xAFve \xC3\xBC"
                                     "ber.bmp"},
                                    {"weasel8-v1.bmp", "\xE6\x97\xA5.bmp"}};
    for (const auto& f : files)
        if (!fs::exists(fixtures / f[0])) GTEST_SKIP() << "the OS/2 fixtures are not there: " << fixtures / f[0];

    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    fs::create_directories(work);
    const fs::path bitmaps = prefix.Drive('C') / "Users" / "ana\xC3\xAFs" / "Images \xE5\x86\x99\xE7\x9C\x9F";
    CopyFixtures(bitmaps, {{files[0][0], files[0][1]}, {files[1][0], files[1][1]}, {files[2][0], files[2][1]}});
    StoreSettings(prefix.Root(), "C:\\OS2\\BITMAP\\*.BMP", OPT_LOG);
    pm::test::WriteDesktopEntries();
    pm::dos::SetPrefixForTesting(prefix.Root());

    const fs::path shot = prefix.Root() / "accents.png";
    pm::test::WriteFile(prefix.Root() / "accents.pms",
                        "clock 1993-12-31 23:58:00\n"
                        "expect-window " +
                            kMainFrame +
                            "\n"
                            "click " +
                            kMainPathField +
                            "\n"
                            "key End\n"
                            "key Shift+Home\n"
                            "type \"C:\\USERS\\ana\xC3\xAFs\\images #e5#86#99#e7#9c#9f\\*.bmp\"\n"
                            "key Enter\n"
                            "select " +
                            kMainList +
                            " caf\xC3\xA9.bmp\n"
                            "key Enter\n"
                            "screenshot " +
                            shot.string() +
                            "\n"
                            "select " +
                            kMainList +
                            " \"na\xC3\xAFve \xC3\xBC"
                            "ber.bmp\"\n"
                            "rightclick " +
                            kMainList +
                            "\n"
                            "menu Bitmap\n"
                            "menu Delete\n"
                            "expect-box \"na\xC3\xAFve \xC3\xBC"
                            "ber.bmp\"\n"
                            "answer OK\n"
                            "select " +
                            kMainList +
                            " \"#E6#97#A5.bmp\"\n"
                            "key Enter\n"
                            "quit\n");
    const pm::test::RunOutcome run = RunTamrind(prefix.Root(), "accents.pms", work);
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_TRUE(CornerShows(shot, pm::test::ReadFile(bitmaps / files[0][1])));
    EXPECT_EQ(pm::test::ReadFile(prefix.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP"),
              pm::test::ReadFile(fixtures / files[2][0]));
    EXPECT_TRUE(fs::exists(bitmaps / files[0][1]));
    EXPECT_FALSE(fs::exists(bitmaps / files[1][1])) << "deleted";
    EXPECT_TRUE(fs::exists(bitmaps / files[2][1]));
    // The log is text of the system: its paths are in code page 437.
    const std::string folder = "C:\\USERS\\ana\x8Bs\\images #e5#86#99#e7#9c#9f\\";
    EXPECT_EQ(pm::test::ReadFile(work / "TAMRIND.LOG"), folder + "caf\x82.bmp selected at 23:58 on 1993/12/31\r\n" +
                                                            folder +
                                                            "#E6#97#A5.bmp selected at 23:58 on 1993/12/31\r\n");
}

}  // namespace
