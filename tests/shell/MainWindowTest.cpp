// The main window: the command table, the pop-up menu, the timer countdown
// and the product information dialog.
#include <cstring>
#include <fstream>
#include <map>

#include "AppHarness.h"

namespace pm::test {
namespace {

// Two rows of two pels: red, green at the bottom; blue, white above.
std::string TinyBitmap() { return pm::test::TinyBitmap(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}); }

void PostCommand(USHORT idCommand) {
    WinPostMsg(MainClient(), WM_COMMAND, MPFROMSHORT(idCommand), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

TEST(MainWindow, CommandsWithoutAnActionShowTheUnknownBox) {
    for (USHORT id : std::vector<USHORT>{IDM_BITMAP, 416, 419, IDM_HELP}) {
        AppEnv env;
        env.SkipFirstStart();
        AppScript script;
        script.Do([id] { PostCommand(id); }).ExpectBox("Unknown command received").Answer("OK").Quit();
        env.Run(script);
        const auto boxes = pm::win::MessageBoxes();
        ASSERT_FALSE(boxes.empty()) << id;
        EXPECT_EQ(boxes.back().caption, "Tamrind - Error") << id;
        EXPECT_EQ(boxes.back().flStyle, (ULONG)(MB_OK | MB_ICONEXCLAMATION)) << id;
    }
}

TEST(MainWindow, ProductInformationClosesByEachOfItsKeys) {
    struct Case {
        StepKind kind;
        std::string what;
    } cases[] = {{StepKind::Click, kProductInfoOk},
                 {StepKind::Key, "Alt+O"},
                 {StepKind::Key, "Alt+o"},
                 {StepKind::Key, "Enter"},
                 {StepKind::Key, "Esc"}};
    for (const Case& c : cases) {
        AppEnv env;
        env.SkipFirstStart();
        AppScript script;
        script.Do([] { PostCommand(IDM_PRODUCT_INFO); })
            .Step1(StepKind::ExpectWindow, kProductInfo)
            .Do([] {
                CHAR sz[80] = "";
                WinQueryDlgItemText(WinWindowFromID(HWND_DESKTOP, IDD_PRODUCTINFO), ID_VERSION, sizeof sz, sz);
                EXPECT_STREQ(sz, "Tamrind - Version " TAMRIND_VERSION);
            })
            .Pass(600000)
            .Do([] { EXPECT_NE(WinWindowFromID(HWND_DESKTOP, IDD_PRODUCTINFO), NULLHANDLE); })
            .Step1(c.kind, c.what)
            .Do([&c] { EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, IDD_PRODUCTINFO), NULLHANDLE) << c.what; })
            .Quit();
        env.Run(script);
    }
}

TEST(MainWindow, PopupMenuFromTheListChoosesProductInformation) {
    AppEnv env;
    env.SkipFirstStart();
    AppScript script;
    script.Step1(StepKind::RightClick, kMainList)
        .Step1(StepKind::Menu, "Help")
        .Step1(StepKind::Menu, "Product information")
        .Step1(StepKind::ExpectWindow, kProductInfo)
        .Step1(StepKind::Key, "Esc")
        .Step1(StepKind::RightClick, kMainClient)
        .Step1(StepKind::Menu, "Help")
        .Step1(StepKind::Menu, "Product information")
        .Step1(StepKind::ExpectWindow, kProductInfo)
        .Step1(StepKind::Key, "Esc")
        .Quit();
    env.Run(script);
}

// A timed selection every minute: each one installs the only bitmap and
// logs it, so the log counts the random choices.
TEST(MainWindow, TimedSelectionEveryMinute) {
    AppEnv env;
    env.SkipFirstStart();
    pm::test::WriteFile(env.Work() / "ONE.BMP", TinyBitmap());
    env.StoreSettings(OPT_LOG, 1, 1);
    auto logLines = [&] {
        std::ifstream in(env.Work() / "TAMRIND.LOG");
        int c = 0;
        for (std::string line; std::getline(in, line);) ++c;
        return c;
    };
    AppScript script;
    script.Pass(59000)
        .Do([&] { EXPECT_EQ(logLines(), 0); })
        .Pass(1000)
        .Do([&] { EXPECT_EQ(logLines(), 1); })
        .Pass(120000)
        .Do([&] { EXPECT_EQ(logLines(), 3); })
        .Quit();
    env.Run(script);
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// Alt+F4 closes the main window as the system menu's Close does: the
// program ends and stores its settings.
TEST(MainWindow, AltF4EndsTheProgram) {
    AppEnv env;
    env.SkipFirstStart();
    AppScript script;
    script.Step1(StepKind::Key, "Alt+F4");
    env.Run(script);
    const HINI hini = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TAMRIND.INI");
    ULONG cb = 0;
    EXPECT_TRUE(PrfQueryProfileSize(hini, "Tamrind", "User Profile Information", &cb));
    PrfCloseProfile(hini);
}

}  // namespace
}  // namespace pm::test

#include "help/HelpManager.h"

namespace pm::test {
namespace {

// What the help window shows; then it is closed, so that the next step
// reaches the program's windows again.
pm::help::ShownPanelInfo TakeShownPanel() {
    const pm::help::ShownPanelInfo info = pm::help::ShownPanel();
    if (info.hwndInstance) WinSendMsg(info.hwndInstance, HM_DISMISS_WINDOW, MPVOID, MPVOID);
    return info;
}

// The help tables lead from each window to its panel: F1 on the list shows
// the list's panel, F1 on the path field (no entry) the main window's, and
// the menu's help items show general help, help on using help and the index.
TEST(MainWindow, HelpThroughTheTables) {
    AppEnv env;
    env.SkipFirstStart();
    struct Shown {
        USHORT id;
        bool index, usingHelp;
    };
    std::vector<Shown> shown;
    auto record = [&] {
        const pm::help::ShownPanelInfo info = TakeShownPanel();
        shown.push_back({info.id, info.index, info.usingHelp});
    };
    AppScript script;
    script.Step1(StepKind::RightClick, kMainList)
        .Step1(StepKind::Menu, "Help")
        .Step1(StepKind::Menu, "Help index")
        .Do(record)
        .Step1(StepKind::Click, kMainList)
        .Step1(StepKind::Key, "F1")
        .Do(record)
        .Step1(StepKind::Click, kMainPathField)
        .Step1(StepKind::Key, "F1")
        .Do(record)
        .Do([] { PostCommand(IDM_HELP_GENERAL); })
        .Step1(StepKind::Idle)
        .Do(record)
        .Do([] { PostCommand(IDM_HELP_USING); })
        .Step1(StepKind::Idle)
        .Do(record)
        .Do(AppScript::QuitNow);
    env.Run(script);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_TRUE(shown[0].index);
    EXPECT_EQ(shown[1].id, ID_LISTBOX);
    EXPECT_EQ(shown[2].id, ID_MAINWND);
    EXPECT_EQ(shown[3].id, ID_MAINWND);
    EXPECT_TRUE(shown[4].usingHelp);
}

// F1 and the Help button in the top-level dialogs find the dialog's own help
// table row: in the profile path dialog the focus field's panel, else the
// dialog's extended panel; in the product information dialog its panel.
// F1 on a highlighted item of the pop-up menu shows that item's panel, in
// the menu itself (Settings) and in a submenu (Help, Product information).
TEST(MainWindow, HelpInTopLevelDialogsAndOnMenuItems) {
    AppEnv env;
    std::vector<USHORT> shown;
    // The panel shown, 0 for none.
    auto record = [&] {
        const pm::help::ShownPanelInfo info = TakeShownPanel();
        shown.push_back(info.hwndHelpFrame ? info.id : 0);
    };
    AppScript script;
    script.Step1(StepKind::ExpectWindow, kProfilePathDialog)
        .Step1(StepKind::Click, ProfilePathItem(ID_PROFILEPATH))
        .Step1(StepKind::Key, "F1")
        .Do(record)
        .Step1(StepKind::Click, ProfilePathItem(ID_PROFILEPATH))
        .Step1(StepKind::Click, ProfilePathItem(ID_PAGEHELP))
        .Do(record)
        .Step1(StepKind::Click, ProfilePathItem(ID_PROFILEPATH))
        .Step1(StepKind::Key, "Tab")
        .Step1(StepKind::Key, "F1")
        .Do(record)
        .Step1(StepKind::Click, ProfilePathItem(DID_OK))
        .Step1(StepKind::RightClick, kMainList)
        .Step1(StepKind::Key, "Down")
        .Step1(StepKind::Key, "F1")
        .Do(record)
        .Step1(StepKind::RightClick, kMainList)
        .Step1(StepKind::Key, "Up")     // onto "Help", which opens its submenu
        .Step1(StepKind::Key, "Right")  // into it, on its first item
        .Step1(StepKind::Key, "Up")     // round to its last, "Product information"
        .Step1(StepKind::Key, "F1")
        .Do(record)
        .Do([] { PostCommand(IDM_PRODUCT_INFO); })
        .Step1(StepKind::ExpectWindow, kProductInfo)
        .Step1(StepKind::Key, "F1")
        .Do(record)
        .Step1(StepKind::Click, kProductInfoOk)
        .Do(AppScript::QuitNow);
    env.Run(script);
    const std::vector<USHORT> expected{ID_PROFILEPATH, ID_PROFILEPATH, IDD_PROFILEPATH, 410, 423, IDD_PRODUCTINFO};
    EXPECT_EQ(shown, expected);
}

// The help index names every entry once, so that each tells the reader
// which topic it opens.
TEST(MainWindow, HelpIndexNamesEachEntryOnce) {
    AppEnv env;
    env.SkipFirstStart();
    std::vector<std::string> titles;
    AppScript script;
    script.Step1(StepKind::RightClick, kMainList)
        .Step1(StepKind::Menu, "Help")
        .Step1(StepKind::Menu, "Help index")
        .Do([&] { titles = pm::help::ShownPanel().listTitles; })
        .Do(AppScript::QuitNow);
    env.Run(script);
    ASSERT_FALSE(titles.empty());
    std::map<std::string, int> seen;
    for (const std::string& t : titles) ++seen[t];
    for (const auto& [title, n] : seen) EXPECT_EQ(n, 1) << "\"" << title << "\" in the help index";
}

}  // namespace
}  // namespace pm::test

#include "wp/Desktop.h"
#include "wp/Lockup.h"

namespace pm::test {
namespace {

// A lockup the program did not start, from the desktop's own pop-up menu,
// reaches it through the hook: with the option set it installs at random.
TEST(MainWindow, LockupFromTheDesktopsMenuMakesTheRandomChoice) {
    AppEnv env;
    env.SkipFirstStart();
    pm::test::WriteFile(env.Work() / "ONE.BMP", TinyBitmap());
    env.StoreSettings(OPT_RANDOM_AT_LOCKUP | OPT_LOG);
    AppScript script;
    script
        .Do([] {
            // Button 2 on the desktop, in a corner the main window leaves free.
            WinPostMsg(pm::wp::DesktopWindow(), WM_CONTEXTMENU, MPFROM2SHORT(5, 5), MPFROM2SHORT(TRUE, 0));
        })
        .Step1(StepKind::Menu, "Lockup now")
        .Do([] { EXPECT_TRUE(pm::wp::IsLocked()); })
        .Step1(StepKind::Idle)
        .Do([&] {
            EXPECT_TRUE(std::filesystem::exists(env.Work() / "TAMRIND.LOG"));
            pm::wp::Unlock();
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
    EXPECT_EQ(pm::test::ReadFile(env.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP"), TinyBitmap());
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// The frame's system menu: Minimize minimises, Restore brings the window
// back, Close ends the program.
TEST(MainWindow, SystemMenu) {
    AppEnv env;
    env.SkipFirstStart();
    AppScript script;
    script.Step1(StepKind::Click, kMainSysMenu)
        .Step1(StepKind::Menu, "Minimize")
        .Do([] {
            SWP swp{};
            WinQueryWindowPos(MainFrame(), &swp);
            EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
            WinSetWindowPos(MainFrame(), HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE);
        })
        .Step1(StepKind::Click, kMainSysMenu)
        .Step1(StepKind::Menu, "Close");
    env.Run(script);
    EXPECT_TRUE(script.Finished());
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

HWND PathField() { return WinWindowFromID(MainClient(), ID_PATHFIELD); }
HWND BitmapList() { return WinWindowFromID(MainClient(), ID_LISTBOX); }

std::string SelectedItem() {
    const LONG i = LONGFROMMR(WinSendMsg(BitmapList(), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    CHAR sz[CCHMAXPATH_TAMRIND] = "";
    if (i >= 0) WinSendMsg(BitmapList(), LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), MPFROMP(sz));
    return sz;
}

std::string PathText() {
    CHAR sz[CCHMAXPATH_TAMRIND] = "";
    WinQueryWindowText(PathField(), sizeof sz, sz);
    return sz;
}

// A check that the focus is on the control named.
std::function<void()> FocusOn(HWND (*pfnControl)()) {
    return [pfnControl] { EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), pfnControl()); };
}

// The keyboard works from the start, with no click first: the list has the
// focus, so a letter picks a bitmap and Enter installs it; Tab and Shift+Tab
// go between the list and the path field; Shift+F10 opens the pop-up menu.
TEST(MainWindow, KeyboardReachesTheListFromTheStart) {
    AppEnv env;
    env.SkipFirstStart();
    pm::test::WriteFile(env.Work() / "ALPHA.BMP", TinyBitmap());
    pm::test::WriteFile(env.Work() / "BRAVO.BMP", TinyBitmap());
    AppScript script;
    script.Do(FocusOn(BitmapList))
        .Step1(StepKind::Type, "b")
        .Do([] { EXPECT_EQ(SelectedItem(), "BRAVO.BMP"); })
        .Step1(StepKind::Key, "Enter")
        .Do([&] { EXPECT_TRUE(pm::test::ReadFile(env.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP") == TinyBitmap()); })
        .Step1(StepKind::Key, "Tab")
        .Do(FocusOn(PathField))
        .Step1(StepKind::Key, "Tab")
        .Do(FocusOn(BitmapList))
        .Step1(StepKind::Key, "Shift+Tab")
        .Do(FocusOn(PathField))
        .Step1(StepKind::Key, "End")
        .Step1(StepKind::Type, "X")
        .Do([] { EXPECT_EQ(PathText(), "*.BMPX"); })
        .Step1(StepKind::Key, "Shift+Tab")
        .Do(FocusOn(BitmapList))
        .Step1(StepKind::Key, "Shift+F10")
        .Step1(StepKind::Menu, "Settings")
        .Step1(StepKind::ExpectWindow, kSettings)
        .Quit();
    env.Run(script);
}

// The main window gives the focus back to the control that had it when it is
// activated again: when the settings window in front of it closes, and when
// a box it owns closes.
TEST(MainWindow, FocusComesBackToThePathFieldWhenTheWindowIsActivatedAgain) {
    AppEnv env;
    env.SkipFirstStart();
    AppScript script;
    script.Step1(StepKind::Key, "Tab")
        .Do(FocusOn(PathField))
        .Do([] { PostCommand(IDM_SETTINGS); })
        .Step1(StepKind::ExpectWindow, kSettings)
        .Do([] { EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), MainFrame()); })
        .Step1(StepKind::Key, "Alt+F4")
        .Do([] {
            EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, ID_SETTINGSWND), NULLHANDLE);
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), MainFrame());
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), PathField());
        })
        .Do([] { PostCommand(419); })
        .ExpectBox("Unknown command received")
        .Answer("OK")
        .Do(FocusOn(PathField))
        .Quit();
    env.Run(script);
}

}  // namespace
}  // namespace pm::test
