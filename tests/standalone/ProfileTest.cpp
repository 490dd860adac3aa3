// The stored block as the full build leaves it, read by the stand-alone
// build: settings it does not offer are neither acted on nor lost; the typed
// desktop title from its default at a first start to the setup request.
#include "StandaloneEnv.h"

namespace pm::test {
namespace {

// A block as the full build writes it, with the folder C:\BITMAPS.
UserProfile FullBuildBlock(ULONG flOptions, USHORT idDecompressor, PCSZ pszSpec = "C:\\BITMAPS\\*") {
    UserProfile block{};
    std::snprintf(block.szFileSpec, sizeof block.szFileSpec, "%s", pszSpec);
    std::strcpy(block.szWorkplace, "C:\\");
    std::strcpy(block.szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
    block.cTimeoutMinutes = 15;
    block.flOptions = flOptions;
    block.idDecompressor = idDecompressor;
    return block;
}

AppScript& Install(AppScript& script, const std::string& item) {
    return script.Do([item] { SelectItem(item); }).Do([] { Post(IDM_SELECT); });
}

// AUTO (514) is not a choice here: an archive is installed as it is, and the
// Compress page marks none of its buttons until Default marks None.
TEST(FullBuildProfile, AutoDecompressorUnpacksNothingAndMarksNoButton) {
    StandaloneEnv env;
    StoreBlock(FullBuildBlock(OPT_LOG, ID_DECOMP_AUTO));
    for (const char* name : {"SUNSET.ZIP", "SUNSET.RAM"})
        pm::test::WriteFile(env.Bitmaps() / name, BitmapEnv::PictureFor(name));
    AppScript script;
    Install(script, "SUNSET.ZIP");
    Install(script, "SUNSET.RAM")
        .Do([] { Post(IDM_SETTINGS); })
        .Do([] {
            ASSERT_NE(Page(IDD_COMPRESS), NULLHANDLE) << "no Compress page";
            for (USHORT id : {ID_DECOMP_NONE, ID_DECOMP_PKUNZIP2, ID_DECOMP_UNSQZ2})
                EXPECT_FALSE(IsChecked(IDD_COMPRESS, id)) << id;
            EXPECT_EQ(WindowText(PageControl(IDD_COMPRESS, ID_SA_COMPRESS_DEFAULT)), "Default");
            PageCommand(IDD_COMPRESS, ID_SA_COMPRESS_DEFAULT);
            EXPECT_TRUE(IsChecked(IDD_COMPRESS, ID_DECOMP_NONE));
            CloseSettings();
        })
        .Quit();
    env.Run(script);
    EXPECT_TRUE(env.Runs().empty()) << env.Runs().size() << " runs of the command processor";
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("SUNSET.RAM"));
    EXPECT_EQ(ReadHost(env.Log()),
              "C:\\BITMAPS\\SUNSET.ZIP selected at 9:05 on 2026/03/07\r\n"
              "C:\\BITMAPS\\SUNSET.RAM selected at 9:05 on 2026/03/07\r\n");
}

// "Change bitmap only on lockup" is not offered: every installation updates
// the desktop, and the bit survives the Options page's commits and Default.
TEST(FullBuildProfile, OnlyOnLockupBitIsIgnoredAndKept) {
    StandaloneEnv env;
    StoreBlock(FullBuildBlock(OPT_ONLY_ON_LOCKUP | OPT_LOG, ID_DECOMP_NONE, "C:\\BITMAPS\\*.BMP"));
    env.AddBitmaps({"A.BMP", "B.BMP"});
    AppScript script;
    Install(script, "A.BMP").Do([] {
        ASSERT_EQ(ObjectRequests().size(), 1u);
        EXPECT_EQ(ObjectRequests()[0].setup, "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\TAMRIND.BMP");
        EXPECT_NE(ObjectRequests()[0].hobj, NULLHANDLE);
    });
    Install(script, "B.BMP")
        .Do([] {
            EXPECT_EQ(ObjectRequests().size(), 2u);
            EXPECT_EQ(DesktopBackground(), "C:\\OS2\\BITMAP\\TAMRIND.BMP");
        })
        .Do([] { Post(IDM_SETTINGS); })
        .Do([] {
            ASSERT_NE(Page(IDD_OPTIONS), NULLHANDLE) << "no Options page";
            const struct {
                USHORT id;
                BOOL fChecked;
            } boxes[] = {{ID_AT_LOCKUP, FALSE}, {ID_AT_STARTUP, FALSE}, {ID_SHUFFLE, FALSE}, {ID_LOG, TRUE}};
            for (const auto& b : boxes) EXPECT_EQ(IsChecked(IDD_OPTIONS, b.id), b.fChecked) << b.id;
            WinSendMsg(PageControl(IDD_OPTIONS, ID_SHUFFLE), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
            PageCommand(IDD_OPTIONS, DID_OK);
            EXPECT_EQ(MainState()->flOptions, (ULONG)(OPT_ONLY_ON_LOCKUP | OPT_LOG | OPT_SHUFFLE));
            PageCommand(IDD_OPTIONS, ID_SA_OPTIONS_DEFAULT);
            for (USHORT id : {ID_AT_LOCKUP, ID_AT_STARTUP, ID_SHUFFLE, ID_LOG})
                EXPECT_FALSE(IsChecked(IDD_OPTIONS, id));
            PageCommand(IDD_OPTIONS, DID_OK);
            EXPECT_EQ(MainState()->flOptions, (ULONG)OPT_ONLY_ON_LOCKUP);
            CloseSettings();
        })
        .Quit();
    env.Run(script);
    EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor("B.BMP"));
    EXPECT_EQ(ReadStoredBlock().flOptions, (ULONG)OPT_ONLY_ON_LOCKUP);
}

// A first start shows the default title; Default brings it back after an
// edit; a commit makes the typed title the next request's and the stored one.
TEST(DesktopTitle, FirstStartDefaultAndCommit) {
    AppEnv env;
    ObjectRequests().clear();
    pm::test::WriteFile(env.Drive('C') / "BITMAPS" / "A.BMP", BitmapEnv::PictureFor("A.BMP"));
    AppScript script;
    script
        .Steps(
            {MakeStep(StepKind::ExpectWindow, kProfilePathDialog), MakeStep(StepKind::Click, ProfilePathItem(DID_OK))})
        .Do([] { SetPathField("C:\\BITMAPS\\*.BMP"); })
        .Do([] { Post(IDM_REFRESH); })
        .Do([] { Post(IDM_SETTINGS); })
        .Do([] {
            const HWND hwndName = PageControl(IDD_PROGRAM, ID_DESKTOPNAME);
            ASSERT_NE(hwndName, NULLHANDLE) << "no Desktop Name field";
            EXPECT_EQ(WindowText(hwndName), "OS/2 2.0 Desktop");
            WinSetWindowText(hwndName, "Somewhere Else");
            WinSetWindowText(PageControl(IDD_PROGRAM, ID_WORKPLACE), "D:\\");
            PageCommand(IDD_PROGRAM, ID_PROGRAM_DEFAULT);
            EXPECT_EQ(WindowText(hwndName), "OS/2 2.0 Desktop");
            EXPECT_EQ(WindowText(PageControl(IDD_PROGRAM, ID_WORKPLACE)), "C:\\");
            WinSetWindowText(hwndName, "Work Desk");
            PageCommand(IDD_PROGRAM, DID_OK);
            EXPECT_STREQ(MainState()->szDesktopNameV1, "Work Desk");
            CloseSettings();
        });
    Install(script, "A.BMP").Quit();
    env.Run(script);
    ASSERT_EQ(ObjectRequests().size(), 1u);
    EXPECT_EQ(ObjectRequests()[0].title, "Work Desk");
    EXPECT_EQ(std::string(ReadStoredBlock().szDesktopNameV1), "Work Desk");
}

// The title goes out as typed, whether or not it names the desktop; the shell
// finds its desktop by the object id. What the shell refuses is reported.
TEST(DesktopTitle, GoesOutAsTypedAndARefusalIsReported) {
    struct Case {
        const char* title;
        const char* file;
        std::string bytes;
        bool fRefused;
    } cases[] = {
        {"No Such Desktop", "A.BMP", BitmapEnv::PictureFor("A.BMP"), false},
        {"", "A.BMP", BitmapEnv::PictureFor("A.BMP"), false},
        {kTestDesktopTitle, "TEXT.BMP", "not a picture\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" as ") + c.title);
        StandaloneEnv env;
        UserProfile block = FullBuildBlock(OPT_LOG | OPT_SHUFFLE, ID_DECOMP_NONE);
        std::snprintf(block.szDesktopNameV1, sizeof block.szDesktopNameV1, "%s", c.title);
        StoreBlock(block);
        pm::test::WriteFile(env.Bitmaps() / c.file, c.bytes);
        pm::test::WriteFile(env.Bitmaps() / "OTHER.BMP", BitmapEnv::PictureFor("OTHER.BMP"));
        AppScript script;
        Install(script, c.file);
        if (c.fRefused) script.ExpectBox("Error setting new bitmap").Answer("OK");
        script.Quit();
        env.Run(script);
        ASSERT_EQ(ObjectRequests().size(), 1u);
        const ObjectRequest& r = ObjectRequests()[0];
        EXPECT_EQ(r.className, "WPDesktop");
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.setup, "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\TAMRIND.BMP");
        EXPECT_EQ(r.location, "C:\\");
        EXPECT_EQ(r.ulFlags, (ULONG)CO_UPDATEIFEXISTS);
        EXPECT_EQ(ReadHost(env.Target()), c.bytes);
        if (c.fRefused) {
            EXPECT_EQ(r.hobj, NULLHANDLE);
            ASSERT_EQ(pm::win::MessageBoxes().size(), 1u);
            ExpectBoxRecord(pm::win::MessageBoxes()[0], "Error setting new bitmap", "Select Bitmap - Error",
                            IDMB_DESKTOP_ERROR);
            EXPECT_FALSE(fs::exists(env.Log()));
        } else {
            EXPECT_NE(r.hobj, NULLHANDLE);
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_TRUE(fs::exists(env.Log()));
        }
    }
}

}  // namespace
}  // namespace pm::test
