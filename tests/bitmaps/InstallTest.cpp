// Installing the selected bitmap: the target file, the desktop's background,
// the shuffle of the list and the log, and what each failure leaves alone.
#include <sys/stat.h>

#include "BitmapEnv.h"
#include "support/Watchdog.h"
#include "wp/Background.h"

namespace pm::test {
namespace {

constexpr char kTargetPath[] = "C:\\OS2\\BITMAP\\TAMRIND.BMP";

// Installs the named item by hand: select it, then the Select command.
AppScript& Install(AppScript& script, const std::string& item) {
    return script.Do([item] { SelectItem(item); }).Do([] { Post(IDM_SELECT); });
}

TEST(Install, ReplacesTheTargetAndTheDesktopTakesIt) {
    BitmapEnv env;
    env.Store({});
    env.AddBitmaps({"A.BMP", "B.BMP"});
    pm::test::WriteFile(env.Target(), TinyBitmap(0x111111));
    AppScript script;
    Install(script, "B.BMP")
        .Do([] {
            EXPECT_EQ(DesktopBackground(), kTargetPath);
            const auto* picture = pm::wp::BackgroundPicture();
            EXPECT_NE(picture, nullptr);
        })
        .Quit();
    env.Run(script);
    EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("B.BMP"));
    EXPECT_EQ(ReadHost(env.Bitmaps() / "B.BMP"), BitmapEnv::PictureFor("B.BMP"));
    EXPECT_TRUE(BoxTexts().empty());
}

// A picture without write permission (from a CD, a read-only share) is
// installed like any other, and so are the ones after it (a timed choice
// takes the same installation):
// the target never keeps the source's read-only attribute.
TEST(Install, ReadOnlyPictureLeavesTheTargetWritableForTheNextOnes) {
    BitmapEnv env;
    env.Store({});
    env.AddBitmaps({"CD.BMP", "NEXT.BMP"});
    fs::permissions(env.Bitmaps() / "CD.BMP", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    AppScript script;
    Install(script, "CD.BMP").Do([&] {
        EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("CD.BMP"));
        FILESTATUS3 fs3{};
        ASSERT_EQ(DosQueryPathInfo(kTargetPath, FIL_STANDARD, &fs3, sizeof fs3), NO_ERROR);
        EXPECT_FALSE(fs3.attrFile & FILE_READONLY);
    });
    Install(script, "NEXT.BMP").Do([&] { EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("NEXT.BMP")); });
    Install(script, "CD.BMP").Quit();
    env.Run(script);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("CD.BMP"));
    // The copy itself keeps OS/2's rules: the source stays read-only.
    FILESTATUS3 fs3{};
    ASSERT_EQ(DosQueryPathInfo("C:\\BITMAPS\\CD.BMP", FIL_STANDARD, &fs3, sizeof fs3), NO_ERROR);
    EXPECT_TRUE(fs3.attrFile & FILE_READONLY);
}

// Only the target file changes, whatever the shuffle and log bits say.
TEST(Install, OnlyOnLockupTouchesOnlyTheTarget) {
    BitmapEnv env;
    env.Store({.flOptions = OPT_ONLY_ON_LOCKUP | OPT_SHUFFLE | OPT_LOG});
    env.AddBitmaps({"A.BMP", "B.BMP", "C.BMP"});
    std::string background;
    AppScript script;
    script.Do([&] { background = DesktopBackground(); });
    Install(script, "A.BMP")
        .Do([&] {
            EXPECT_EQ(DesktopBackground(), background);
            EXPECT_EQ(ListItems().size(), 3u);
        })
        .Quit();
    env.Run(script);
    EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("A.BMP"));
    EXPECT_FALSE(fs::exists(env.Log()));
}

// The shuffle deals the list like a deck: each installation takes its item
// out; installing the last one refills the list from the folder.
TEST(Install, ShuffleTakesItemsOutUntilTheLastRefills) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::vector<std::string>> after;  // the list after each installation of its first item
    } cases[] = {
        {{"A.BMP", "B.BMP", "C.BMP"}, {{"B.BMP", "C.BMP"}, {"C.BMP"}, {"A.BMP", "B.BMP", "C.BMP"}, {"B.BMP", "C.BMP"}}},
        {{"ONLY.BMP"}, {{"ONLY.BMP"}, {"ONLY.BMP"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.size());
        BitmapEnv env;
        env.Store({.flOptions = OPT_SHUFFLE});
        env.AddBitmaps(c.files);
        std::vector<std::string> installed;
        AppScript script;
        for (const auto& expected : c.after) {
            script.Do([&] {
                ASSERT_FALSE(ListItems().empty());
                installed.push_back(ListItems().front());
                SelectItem(installed.back());
            });
            script.Do([] { Post(IDM_SELECT); }).Do([&expected] { EXPECT_EQ(ListItems(), expected); });
        }
        script.Quit();
        env.Run(script);
        EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor(installed.back()));
        for (const std::string& f : c.files) EXPECT_TRUE(fs::exists(env.Bitmaps() / f)) << f;
    }
}

// One line per installation, hours without a leading zero, the year first,
// ended by carriage return and line feed; appended, never truncated.
TEST(Install, LogLinesAroundMidnight) {
    BitmapEnv env;
    env.Store({.flOptions = OPT_LOG});
    env.AddBitmaps({"A.BMP", "B.BMP"});
    pm::test::WriteFile(env.Log(), "earlier\r\n");
    pm::clock::UseVirtual(pm::clock::LocalMsFromDate(1993, 12, 31, 23, 59, 0, 0));
    AppScript script;
    Install(script, "A.BMP").Pass(6 * 60000);
    Install(script, "B.BMP").Quit();
    env.Run(script);
    EXPECT_EQ(ReadHost(env.Log()),
              "earlier\r\n"
              "C:\\BITMAPS\\A.BMP selected at 23:59 on 1993/12/31\r\n"
              "C:\\BITMAPS\\B.BMP selected at 0:05 on 1994/01/01\r\n");
}

// A log that cannot be written is passed over: no box, no line, and the
// installation itself is complete.
TEST(Install, UnwritableLogIsPassedOverSilently) {
    for (const bool fReadOnly : {true, false}) {
        SCOPED_TRACE(fReadOnly ? "read-only" : "locked");
        BitmapEnv env;
        env.Store({.flOptions = OPT_LOG | OPT_SHUFFLE});
        env.AddBitmaps({"A.BMP", "B.BMP"});
        pm::test::WriteFile(env.Log(), "kept\r\n");
        HFILE hfLock = NULLHANDLE;
        if (fReadOnly) {
            fs::permissions(env.Log(), fs::perms::owner_write, fs::perm_options::remove);
        } else {
            ULONG ulAction = 0;
            ASSERT_EQ(DosOpen("TAMRIND.LOG", &hfLock, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                              OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, nullptr),
                      (APIRET)NO_ERROR);
        }
        AppScript script;
        Install(script, "A.BMP").Do([] { EXPECT_EQ(ListItems(), std::vector<std::string>{"B.BMP"}); }).Quit();
        env.Run(script);
        if (hfLock) DosClose(hfLock);
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(ReadHost(env.Log()), "kept\r\n");
        EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("A.BMP"));
    }
}

// A copy that fails names the source and the target; the desktop, the list
// and the log stay as they were.
TEST(Install, CopyFailureNamesBothFilesAndChangesNothingElse) {
    BitmapEnv env;
    env.Store({.target = "C:\\NOFOLDER\\TAMRIND.BMP", .flOptions = OPT_SHUFFLE | OPT_LOG});
    env.AddBitmaps({"A.BMP", "B.BMP"});
    std::string background;
    AppScript script;
    script.Do([&] { background = DesktopBackground(); });
    Install(script, "A.BMP")
        .ExpectBox("copying C:\\BITMAPS\\A.BMP to C:\\NOFOLDER\\TAMRIND.BMP")
        .Answer("OK")
        .Do([&] {
            EXPECT_EQ(ListItems().size(), 2u);
            EXPECT_EQ(DesktopBackground(), background);
        })
        .Quit();
    env.Run(script);
    const auto boxes = pm::win::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBoxRecord(
        boxes[0],
        "Error RC " + std::to_string(ERROR_PATH_NOT_FOUND) + " copying C:\\BITMAPS\\A.BMP to C:\\NOFOLDER\\TAMRIND.BMP",
        "Select Bitmap - Error", IDMB_COPY_ERROR);
    EXPECT_FALSE(fs::exists(env.Log()));
    EXPECT_FALSE(fs::exists(env.Drive('C') / "NOFOLDER"));
}

// A FIFO among the bitmaps is no picture to wait for: installing it is a
// copy error (access denied), and the target stays as it was.
TEST(Install, FifoAmongTheBitmapsIsACopyError) {
    BitmapEnv env;
    env.Store({});
    env.AddBitmaps({"A.BMP"});
    pm::test::WriteFile(env.Target(), TinyBitmap(0x111111));
    ASSERT_EQ(::mkfifo((env.Bitmaps() / "P.BMP").c_str(), 0644), 0);
    pm::test::Watchdog watchdog(60, "installing a FIFO waited for a writer");
    AppScript script;
    Install(script, "P.BMP").ExpectBox("copying C:\\BITMAPS\\P.BMP").Answer("OK").Quit();
    env.Run(script);
    const auto boxes = pm::win::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBoxRecord(boxes[0],
                    "Error RC " + std::to_string(ERROR_ACCESS_DENIED) + " copying C:\\BITMAPS\\P.BMP to " + kTargetPath,
                    "Select Bitmap - Error", IDMB_COPY_ERROR);
    EXPECT_EQ(ReadHost(env.Target()), TinyBitmap(0x111111));
}

// A file the desktop cannot show: the target holds it, the box tells of the
// failed update, and neither the shuffle nor the log is applied. Among them
// a bit-field bitmap whose masks are each the whole 32-bit pel, which once
// kept the desktop measuring its masks forever.
TEST(Install, DesktopFailureLeavesListAndLog) {
    std::string wholeWordMasks = "BM";
    auto u16 = [&](unsigned v) { wholeWordMasks += char(v & 0xFF), wholeWordMasks += char(v >> 8 & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(139), u16(0), u16(0), u32(66);                           // file header
    u32(40), u32(18), u32(1), u16(1), u16(32), u32(3), u32(73);  // 18 x 1 pels, 32 bits, bit fields
    u32(0), u32(0), u32(0), u32(0);
    u32(0xFFFFFFFF), u32(0xFFFFFFFF), u32(0xFFFFFFFF);  // red, green and blue masks
    wholeWordMasks += std::string(73, '\xA5');
    ASSERT_EQ(wholeWordMasks.size(), 139u);
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"TEXT.BMP", "not a picture\r\n"},
        {"MASKS.BMP", wholeWordMasks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        BitmapEnv env;
        env.Store({.flOptions = OPT_SHUFFLE | OPT_LOG});
        env.AddBitmaps({"A.BMP"});
        pm::test::WriteFile(env.Bitmaps() / c.file, c.bytes);
        AppScript script;
        Install(script, c.file)
            .ExpectBox("Error setting new bitmap")
            .Answer("OK")
            .Do([] { EXPECT_EQ(ListItems().size(), 2u); })
            .Quit();
        env.Run(script);
        const auto boxes = pm::win::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        ExpectBoxRecord(boxes[0], "Error setting new bitmap", "Select Bitmap - Error", IDMB_DESKTOP_ERROR);
        EXPECT_TRUE(ReadHost(env.Target()) == c.bytes);
        EXPECT_FALSE(fs::exists(env.Log()));
    }
}

}  // namespace
}  // namespace pm::test
