// Start-up and shutdown of the whole program: the first-start profile path
// dialog, the command line, placement and the logo.
#include <cstring>

#include "AppHarness.h"

namespace pm::test {
namespace {

std::string DialogFieldText(ULONG idDlg, ULONG idItem) {
    CHAR sz[256] = "";
    WinQueryDlgItemText(WinWindowFromID(HWND_DESKTOP, idDlg), idItem, sizeof sz, sz);
    return sz;
}

TEST(Startup, FirstStartOnDriveDOffersItsPathAndCancelAsksAgain) {
    AppEnv env("boot_drive = D\n");
    AppScript first;
    first.Step1(StepKind::ExpectWindow, kProfilePathDialog)
        .Do([] { EXPECT_EQ(DialogFieldText(IDD_PROFILEPATH, ID_PROFILEPATH), "D:\\OS2\\TAMRIND.INI"); })
        .Step1(StepKind::Click, ProfilePathItem(DID_CANCEL))
        .Do([] { EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, IDD_PROFILEPATH), NULLHANDLE); })
        .Quit();
    env.Run(first);
    // Cancel stored no path, but the settings went to the default file.
    EXPECT_EQ(StoredProfilePath(), "");
    EXPECT_TRUE(HoldsBlock("D:\\OS2\\TAMRIND.INI"));

    AppScript second;
    second.Step1(StepKind::ExpectWindow, kProfilePathDialog).Step1(StepKind::Click, ProfilePathItem(DID_OK)).Quit();
    env.Run(second);
    EXPECT_EQ(StoredProfilePath(), "D:\\OS2\\TAMRIND.INI");

    AppScript third;
    third
        .Do([] {
            EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, IDD_PROFILEPATH), NULLHANDLE);
            EXPECT_NE(MainFrame(), NULLHANDLE);
        })
        .Quit();
    env.Run(third);
}

TEST(Startup, EditedPathInTheFirstStartDialogIsUsed) {
    AppEnv env;
    AppScript script;
    script.Step1(StepKind::ExpectWindow, kProfilePathDialog)
        .Do([] { WinSetDlgItemText(WinWindowFromID(HWND_DESKTOP, IDD_PROFILEPATH), ID_PROFILEPATH, "C:\\MINE.INI"); })
        .Step1(StepKind::Key, "Alt+o")
        .Quit();
    env.Run(script);
    EXPECT_EQ(StoredProfilePath(), "C:\\MINE.INI");
    EXPECT_TRUE(HoldsBlock("C:\\MINE.INI"));
    EXPECT_FALSE(std::filesystem::exists(env.Drive('C') / "OS2" / "TAMRIND.INI"));
}

TEST(Startup, CentredWhenNothingIsStoredAndPositionSavedAtTheEnd) {
    AppEnv env;
    env.SkipFirstStart();
    SWP swp{};
    AppScript script;
    script.Do([&] { WinQueryWindowPos(MainFrame(), &swp); }).Quit();
    env.Run(script);
    const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    ASSERT_GT(swp.cx, 0);
    EXPECT_EQ(swp.x, (cxScreen - swp.cx) / 2);
    EXPECT_EQ(swp.y, (cyScreen - swp.cy) / 2);
    ULONG cb = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Tamrind:SavePos", "Main Window", &cb));
    EXPECT_GT(cb, 0u);
}

// A frame stored minimised comes up minimised, unless the first argument is /R.
TEST(Startup, CommandLineRestoreFlag) {
    // clang-format off
    struct Case {
        std::vector<std::string> args;
        bool fRestored;
    } cases[] = {
        {{"/R"}, true}, {{"/r"}, true}, {{"/R2"}, false}, {{"-R"}, false}, {{"x", "/R"}, false}, {{}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        AppEnv env;
        env.SkipFirstStart();
        AppScript minimise;
        minimise.Do([] { WinSetWindowPos(MainFrame(), HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE); }).Quit();
        env.Run(minimise);

        SWP swp{};
        AppScript check;
        check.Do([&] { WinQueryWindowPos(MainFrame(), &swp); }).Quit();
        env.Run(check, c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ((swp.fl & SWP_MINIMIZE) == 0, c.fRestored) << what;
    }
}

TEST(Startup, LogoTimes) {
    struct Case {
        const char* pszStored;  // nullptr: no such key
        bool fLogo;
    } cases[] = {{nullptr, false}, {"0", false}};
    for (const Case& c : cases) {
        AppEnv env;
        env.SkipFirstStart();
        if (c.pszStored) PrfWriteProfileString(HINI_USERPROFILE, "PM_ControlPanel", "LogoDisplayTime", c.pszStored);
        AppScript script;
        script.Do([] { EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, IDD_PRODUCTINFO), NULLHANDLE); }).Quit();
        env.Run(script);
    }
}

TEST(Startup, LogoClosesAfterItsTimeBeforeTheMainWindowShows) {
    AppEnv env;
    env.SkipFirstStart();
    PrfWriteProfileString(HINI_USERPROFILE, "PM_ControlPanel", "LogoDisplayTime", "2500");
    AppScript script;
    script.Step1(StepKind::ExpectWindow, kProductInfo)
        .Do([] { EXPECT_EQ(MainFrame(), NULLHANDLE); })
        .Pass(2400)
        .Do([] { EXPECT_NE(WinWindowFromID(HWND_DESKTOP, IDD_PRODUCTINFO), NULLHANDLE); })
        .Pass(200)
        .Do([] {
            EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, IDD_PRODUCTINFO), NULLHANDLE);
            EXPECT_NE(MainFrame(), NULLHANDLE);
        })
        .Quit();
    env.Run(script);
}

TEST(Startup, LogoWithAllBitsSetStaysUntilOK) {
    AppEnv env;
    env.SkipFirstStart();
    PrfWriteProfileString(HINI_USERPROFILE, "PM_ControlPanel", "LogoDisplayTime", "-1");
    AppScript script;
    script.Step1(StepKind::ExpectWindow, kProductInfo)
        .Pass(3600000)
        .Do([] {
            EXPECT_NE(WinWindowFromID(HWND_DESKTOP, IDD_PRODUCTINFO), NULLHANDLE);
            EXPECT_EQ(MainFrame(), NULLHANDLE);
        })
        .Step1(StepKind::Click, kProductInfoOk)
        .Do([] { EXPECT_NE(MainFrame(), NULLHANDLE); })
        .Quit();
    env.Run(script);
}

TEST(Startup, FailedAllocationEndsCleanly) {
    AppEnv env;
    env.SkipFirstStart();
    auto* pfnOld = pfnAllocAppState;
    pfnAllocAppState = [](size_t) -> void* { return nullptr; };
    AppScript script;
    EXPECT_EQ(env.Run(script), 0);
    pfnAllocAppState = pfnOld;
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// A help library that cannot be read, found first along the HELP path: the
// program says so and runs without help, and the help commands do nothing;
// stderr names the file that was refused and why.
TEST(Startup, UnreadableHelpLibraryGivesItsBoxAndNoHelp) {
    AppEnv env;
    env.SkipFirstStart();
    pm::test::WriteFile(env.Drive('C') / "CONFIG.SYS", "SET HELP=C:\\HELPDIR\r\nSET PATH=C:\\OS2\r\n");
    pm::test::WriteFile(env.Drive('C') / "HELPDIR" / "TAMRIND.HLP", "this is not a help library");
    testing::internal::CaptureStderr();
    AppScript script;
    script.ExpectBox("Help Terminated Due to Error")
        .Answer("OK")
        .Do([] {
            EXPECT_EQ(MainState()->hwndHelp, NULLHANDLE);
            WinPostMsg(MainClient(), WM_COMMAND, MPFROMSHORT(IDM_HELP_GENERAL), MPVOID);
            WinPostMsg(MainClient(), WM_COMMAND, MPFROMSHORT(IDM_HELP_USING), MPVOID);
        })
        .Step1(StepKind::Idle)
        .Quit();
    env.Run(script);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string refused =
        "pm: help library TAMRIND.HLP refused: " + (env.Drive('C') / "HELPDIR" / "TAMRIND.HLP").string() +
        ": not a help library (wrong magic)\n";
    EXPECT_NE(err.find(refused), std::string::npos) << err;
    const auto boxes = pm::win::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Help Creation Error");
    EXPECT_EQ(boxes[0].idWindow, 1u);
    EXPECT_EQ(boxes[0].flStyle, (ULONG)(MB_OK | MB_ICONHAND | MB_MOVEABLE));
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// The main window is on top and takes the pointer and the keys whatever came
// before it: a right click on its list opens its own menu, not the desktop's,
// the frame is the active window above every other top-level window, and the
// list has the focus.
TEST(Startup, MainWindowComesUpAboveTheDesktopAfterABoxOrDialogAtStart) {
    struct Case {
        const char* name;
        bool fFirstStart;  // the profile path dialog comes, and is cancelled
        bool fNoDesktop;   // box 447 comes, and is answered
    } cases[] = {
        {"profile path dialog cancelled", true, false},
        {"desktop not found", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppEnv env;
        if (!c.fFirstStart) env.SkipFirstStart();
        // A first run stores the window position (and, cancelled, no profile path).
        AppScript first;
        if (c.fFirstStart) first.Step1(StepKind::Click, ProfilePathItem(DID_CANCEL));
        first.Quit();
        env.Run(first);
        if (c.fNoDesktop) PrfWriteProfileData(HINI_USERPROFILE, "PM_Workplace:Location", "<WP_DESKTOP>", nullptr, 0);

        AppScript second;
        if (c.fNoDesktop) second.ExpectBox("Unable to locate Desktop").Answer("OK");
        if (c.fFirstStart)
            second.Step1(StepKind::ExpectWindow, kProfilePathDialog)
                .Step1(StepKind::Click, ProfilePathItem(DID_CANCEL));
        second
            .Do([] {
                EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), MainFrame());
                EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), MainFrame());
                EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(MainClient(), ID_LISTBOX));
            })
            .Step1(StepKind::RightClick, kMainList)
            .Step1(StepKind::Menu, "Settings")
            .Step1(StepKind::ExpectWindow, kSettings)
            .Quit();
        env.Run(second);
    }
}

}  // namespace
}  // namespace pm::test
