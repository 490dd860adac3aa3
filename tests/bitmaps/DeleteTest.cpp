// Deleting the selected bitmap: the confirmation, its answers, a file gone
// before the deletion, and an archive deleted as itself.
#include "TestProcessor.h"

namespace pm::test {
namespace {

// Each test runs the program in its own environment with a stored settings block and a folder of
// generated pictures, and drives it through a script of steps. Steps queued on the script run only
// inside env.Run, in order, so they check the list and desktop while the program is up. Files and
// recorded message boxes are checked after Run returns. The step lambdas capture locals by
// reference, so those locals must outlive the run.
constexpr char kConfirm[] =
    "C:\\BITMAPS\\B.BMP\n\nSelect 'OK' to to delete this item, or 'Cancel' to cancel the operation";

// Only OK deletes; the target file and the desktop are never touched.
TEST(Delete, ConfirmationDecides) {
    struct Case {
        StepKind kind;
        const char* what;
        bool fDeleted;
    } cases[] = {{StepKind::Answer, "OK", true}, {StepKind::Answer, "Cancel", false}, {StepKind::Key, "Esc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapEnv env;
        env.Store({});
        env.AddBitmaps({"A.BMP", "B.BMP", "C.BMP"});
        // The text is no picture, just a marker: any installation during the run would overwrite
        // it and show in the last check.
        pm::test::WriteFile(env.Target(), "installed");
        std::string background;
        AppScript script;
        // The background is read as the first step, before the deletion, to give the later
        // comparison its starting value.
        script.Do([&] { background = DesktopBackground(); })
            .Do([] { SelectItem("B.BMP"); })
            .Do([] { Post(IDM_DELETE); })
            .Steps({MakeStep(StepKind::ExpectBox, "Bitmap - Delete"), MakeStep(c.kind, c.what)})
            .Do([&] {
                const std::vector<std::string> kept = {"A.BMP", "B.BMP", "C.BMP"}, left = {"A.BMP", "C.BMP"};
                EXPECT_EQ(ListItems(), c.fDeleted ? left : kept);
                if (c.fDeleted) {
                    // The selection does not move on to C.BMP, so a second Delete has no item to
                    // act on.
                    EXPECT_EQ(Selection(), LIT_NONE);
                }
                EXPECT_EQ(DesktopBackground(), background);
            })
            .Quit();
        env.Run(script);
        const auto boxes = pm::win::MessageBoxes();
        // An ASSERT, because boxes[0] is read next and must exist.
        ASSERT_EQ(boxes.size(), 1u);
        ExpectBoxRecord(boxes[0], kConfirm, "Bitmap - Delete", IDMB_DELETE_CONFIRM,
                        MB_OKCANCEL | MB_ICONEXCLAMATION | MB_HELP);
        EXPECT_EQ(fs::exists(env.Bitmaps() / "B.BMP"), !c.fDeleted);
        EXPECT_TRUE(fs::exists(env.Bitmaps() / "A.BMP") && fs::exists(env.Bitmaps() / "C.BMP"));
        EXPECT_EQ(ReadHost(env.Target()), "installed");
    }
}

// Files that cannot be deleted: the box names the return code and the path,
// and the item stays in the list.
TEST(Delete, FailureKeepsTheItem) {
    struct Case {
        const char* what;
        // Runs as the script's first step, when the list already holds B.BMP, so the item can
        // still be selected though its file is gone or read-only.
        void (*spoil)(const fs::path& file);
        APIRET rc;
    } cases[] = {
        {"removed by someone else after the refresh", [](const fs::path& f) { fs::remove(f); }, ERROR_FILE_NOT_FOUND},
        {"read-only", [](const fs::path& f) { fs::permissions(f, fs::perms::owner_write, fs::perm_options::remove); },
         ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapEnv env;
        env.Store({});
        env.AddBitmaps({"A.BMP", "B.BMP"});
        // For the missing file, code 2, this gives "Error RC 2 erasing C:\BITMAPS\B.BMP".
        const std::string text = "Error RC " + std::to_string(c.rc) + " erasing C:\\BITMAPS\\B.BMP";
        AppScript script;
        script.Do([&] { c.spoil(env.Bitmaps() / "B.BMP"); })
            .Do([] { SelectItem("B.BMP"); })
            .Do([] { Post(IDM_DELETE); })
            .Answer("OK")
            .ExpectBox(text)
            .Answer("OK")
            .Do([] {
                // The item stays even in the case where its file no longer exists.
                EXPECT_EQ(ListItems(), (std::vector<std::string>{"A.BMP", "B.BMP"}));
            })
            .Quit();
        env.Run(script);
        const auto boxes = pm::win::MessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        // boxes[0] is the confirmation, answered with OK; the error box follows it.
        ExpectBoxRecord(boxes[1], text, "Delete Bitmap - Error", IDMB_DELETE_ERROR);
    }
}

// An archive is deleted as itself: nothing is unpacked, and the bitmap of
// the same base name beside it stays.
TEST(Delete, ArchiveIsDeletedAsItself) {
    UnpackEnv env;
    // The pattern has no extension because the default *.BMP would keep SUNSET.ZIP out of the
    // list. Automatic unpacking is on, so the archive's extension could pick an unpacking program.
    env.Store({.fileSpec = "C:\\BITMAPS\\*", .idDecompressor = ID_DECOMP_AUTO});
    // Both files get plain picture bytes, the archive too, with a colour computed from the full
    // name.
    env.AddBitmaps({"SUNSET.ZIP", "SUNSET.BMP"});
    std::string target;
    AppScript script;
    script.Do([&] { target = ReadHost(env.Target()); })
        .Do([] { SelectItem("SUNSET.ZIP"); })
        .Do([] { Post(IDM_DELETE); })
        .ExpectBox("C:\\BITMAPS\\SUNSET.ZIP\n\n")
        .Answer("OK")
        .Do([] { EXPECT_EQ(ListItems(), std::vector<std::string>{"SUNSET.BMP"}); })
        .Quit();
    env.Run(script);
    EXPECT_TRUE(env.Runs().empty());
    EXPECT_FALSE(fs::exists(env.Bitmaps() / "SUNSET.ZIP"));
    EXPECT_EQ(ReadHost(env.Bitmaps() / "SUNSET.BMP"), BitmapEnv::PictureFor("SUNSET.BMP"));
    EXPECT_EQ(ReadHost(env.Target()), target);
}

}  // namespace
}  // namespace pm::test
