// The settings window: opening and closing, the notebook's pages loaded on
// first selection and committed when left, the tab size from the font, and
// the one window a second Settings command brings to the front.
#include "SettingsEnv.h"
#include "gpi/Font.h"
#include "win/SystemClasses.h"
#include "win/controls/Notebook.h"

namespace pm::test {
namespace {

// Takes the settings window from opening to closing and checks the notebook, its pages and the
// main window's state behind them. Opening and closing are posted, so a test looks at their result
// in a later step of its AppScript. Pages are found through the ids in the state's aPages table,
// and PageWindow gives null until a page has been selected once. Turning away from a page, or
// closing the window, commits the page on top, so tests change controls, turn or close, and then
// compare MainState. The stored window position is judged by the size of its profile entry.
bool SettingsPositionStored() {
    ULONG cb = 0;
    return PrfQueryProfileSize(HINI_USERPROFILE, "Tamrind:SavePos", "Settings Window", &cb) && cb > 0;
}

TEST(SettingsWindow, OpensOnTheProgramPageAndLoadsOtherPagesWhenFirstSelected) {
    SettingsEnv env;
    AppScript script;
    script
        .Do([] {
            // Set before the window opens, so that the 0 found in the next step shows that opening
            // cleared it.
            MainState()->fFirstRun = 1;
            OpenSettings();
        })
        .Do([] {
            ASSERT_NE(SettingsFrame(), NULLHANDLE);
            EXPECT_TRUE(WinIsWindowVisible(SettingsFrame()));
            CHAR sz[64] = "";
            WinQueryWindowText(SettingsFrame(), sizeof sz, sz);
            EXPECT_STREQ(sz, "Tamrind - Settings");
            EXPECT_EQ(MainState()->fFirstRun, 0u);
            ASSERT_NE(Book(), NULLHANDLE);
            EXPECT_EQ(TopPageId(), PageId(kProgram));
            const HWND hwndProgram = PageWindow(kProgram);
            ASSERT_NE(hwndProgram, NULLHANDLE);
            EXPECT_EQ(WinQueryWindowUShort(hwndProgram, QWS_ID), IDD_PROGRAM);
            EXPECT_TRUE(WinIsWindowVisible(hwndProgram));
            // With fFirstRun cleared the page shows all three of its fields.
            EXPECT_EQ(FieldText(kProgram, ID_WORKPLACE), "C:\\");
            EXPECT_EQ(FieldText(kProgram, ID_TARGET), "C:\\OS2\\BITMAP\\TAMRIND.BMP");
            // The notebook has these pages and their tabs already, but a page's dialog is loaded
            // only when it is first selected.
            for (Page page : {kTimer, kOptions, kCompress}) EXPECT_EQ(PageWindow(page), NULLHANDLE) << page;
            // The table has an entry beyond the four pages, and it must stay unused.
            EXPECT_EQ(MainState()->aPages[4].ulPageId, 0u);

            struct Case {
                Page page;
                USHORT idDlg;
            } cases[] = {{kTimer, IDD_TIMER}, {kOptions, IDD_OPTIONS}, {kCompress, IDD_COMPRESS}};
            for (const Case& c : cases) {
                TurnTo(c.page);
                // The turn is sent and not posted, so the page's window can be asked for as soon
                // as TurnTo returns.
                const HWND hwndPage = PageWindow(c.page);
                ASSERT_NE(hwndPage, NULLHANDLE) << c.idDlg;
                EXPECT_EQ(WinQueryWindowUShort(hwndPage, QWS_ID), c.idDlg);
                // Every page holds a pointer to the one main state, so a commit on one page is
                // seen by the others and by the main window.
                EXPECT_EQ(WinQueryWindowPtr(hwndPage, QWL_USER), MainState()) << c.idDlg;
                EXPECT_TRUE(WinIsWindowVisible(hwndPage)) << c.idDlg;
            }
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

// The Compress page's Default marks "None" without storing it, so a second
// WM_INITDLG would show the stored choice again.
TEST(SettingsWindow, TurningBackShowsThePageAsItWasLeft) {
    UserProfile block = DefaultBlock();
    block.idDecompressor = ID_DECOMP_UNSQZ2;
    SettingsEnv env(block);
    HWND hwndCompress = NULLHANDLE;
    AppScript script;
    script.Do(OpenSettings)
        .Do([&] {
            TurnTo(kCompress);
            hwndCompress = PageWindow(kCompress);
            EXPECT_TRUE(IsChecked(kCompress, ID_DECOMP_UNSQZ2));
            PressButton(kCompress, ID_COMPRESS_DEFAULT);
            TurnTo(kOptions);
            TurnTo(kCompress);
            // The same handle shows that the page was kept and shown again, not built anew.
            EXPECT_EQ(PageWindow(kCompress), hwndCompress);
            EXPECT_TRUE(IsChecked(kCompress, ID_DECOMP_NONE));
            EXPECT_FALSE(IsChecked(kCompress, ID_DECOMP_UNSQZ2));
            // Leaving Compress with None marked stores nothing, since this page stores on a click
            // and not when it is left.
            EXPECT_EQ(MainState()->idDecompressor, ID_DECOMP_UNSQZ2);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(SettingsWindow, SelectingThePageOnTopCommitsNothing) {
    SettingsEnv env;
    AppScript script;
    script.Do(OpenSettings)
        .Do([] {
            TurnTo(kOptions);
            Check(kOptions, ID_SHUFFLE, TRUE);
            // Options is on top already, so this turn leaves no page and commits nothing. The mark
            // stays in the box alone until the turn to Timer.
            TurnTo(kOptions);
            EXPECT_EQ(MainState()->flOptions, 0u);
            TurnTo(kTimer);
            EXPECT_EQ(MainState()->flOptions, (ULONG)OPT_SHUFFLE);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

// Pages left earlier keep uncommitted changes made after they were left;
// only the page on top commits at the close.
TEST(SettingsWindow, ClosingCommitsOnlyThePageOnTop) {
    SettingsEnv env;
    AppScript script;
    script.Do(OpenSettings)
        .Do([] {
            TurnTo(kOptions);
            Check(kOptions, ID_AT_LOCKUP, TRUE);
            TurnTo(kTimer);
            ASSERT_EQ(MainState()->flOptions, (ULONG)OPT_RANDOM_AT_LOCKUP);
            // Options and Program are not on top any more, so this change and the next one reach
            // only their controls. The state must keep OPT_RANDOM_AT_LOCKUP and the old target.
            Check(kOptions, ID_AT_LOCKUP, FALSE);
            SetFieldText(kProgram, ID_TARGET, "C:\\ELSEWHERE.BMP");
            // Timer is on top, so of the three changes this is the one that the close commits.
            SetSpinValue(9);
            CloseSettings();
        })
        .Do([] {
            EXPECT_EQ(SettingsFrame(), NULLHANDLE);
            EXPECT_EQ(MainState()->cTimeoutMinutes, 9u);
            EXPECT_EQ(MainState()->flOptions, (ULONG)OPT_RANDOM_AT_LOCKUP);
            EXPECT_STREQ(MainState()->szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(SettingsWindow, ClosingKeepsTheProgramAndStoresNoPosition) {
    SettingsEnv env;
    AppScript script;
    script.Do(OpenSettings)
        .Step1(StepKind::ExpectWindow, kSettingsBook)
        .Do(CloseSettings)
        .Do([] {
            EXPECT_EQ(SettingsFrame(), NULLHANDLE);
            // The close goes to the settings frame alone and must not end the program with it.
            EXPECT_NE(MainFrame(), NULLHANDLE);
            EXPECT_TRUE(WinIsWindowVisible(MainFrame()));
            // Has to be asked while the program still runs, because its end stores the position of
            // the window opened again below.
            EXPECT_FALSE(SettingsPositionStored());
        })
        .Pass(1000)
        .Do(OpenSettings)
        .Step1(StepKind::ExpectWindow, kSettingsBook)
        .Do(AppScript::QuitNow);
    env.Run(script);
    // The window open at the program's end stores its place.
    EXPECT_TRUE(SettingsPositionStored());
}

TEST(SettingsWindow, SecondSettingsCommandBringsTheOpenWindowToTheFront) {
    SettingsEnv env;
    HWND hwndFirst = NULLHANDLE;
    ULONG ulTimerPage = 0;
    AppScript script;
    script.Do(OpenSettings)
        .Do([&] {
            hwndFirst = SettingsFrame();
            ulTimerPage = PageId(kTimer);
            // The main window is put in front first; otherwise the settings window would be on top
            // anyway and the second command would prove nothing.
            WinSetWindowPos(MainFrame(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
            ASSERT_NE(WinQueryWindow(HWND_DESKTOP, QW_TOP), hwndFirst);
            OpenSettings();
        })
        .Do([&] {
            EXPECT_EQ(SettingsFrame(), hwndFirst);
            EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), hwndFirst);
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), hwndFirst);
            int cFrames = 0;
            // Walks the desktop's children from the top down and adds 1 for each frame with the
            // settings window's id, so a second window would give 2.
            for (HWND hwnd = WinQueryWindow(HWND_DESKTOP, QW_TOP); hwnd; hwnd = WinQueryWindow(hwnd, QW_NEXT))
                cFrames += WinQueryWindowUShort(hwnd, QWS_ID) == ID_SETTINGSWND;
            EXPECT_EQ(cFrames, 1);
            // The page table still belongs to the open notebook.
            EXPECT_EQ(PageId(kTimer), ulTimerPage);
            // Timer has not been selected before, so its window appears only if the id in the
            // table is valid in the open notebook.
            TurnTo(kTimer);
            EXPECT_NE(PageWindow(kTimer), NULLHANDLE);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(SettingsWindow, MajorTabsAreSizedFromTheFont) {
    struct Case {
        LONG lAveCharWidth, lMaxBaselineExt;
        LONG cxTab, cyTab;
    } cases[] = {{6, 16, 80, 22}, {9, 21, 104, 27}};
    for (const Case& c : cases) {
        SettingsEnv env;
        AppScript script;
        script
            .Do([&] {
                // The metrics must be in force when the notebook is made. As OpenSettings only
                // posts its command, they stay overridden until the next step.
                pm::gpi::OverrideFontMetrics(c.lAveCharWidth, c.lMaxBaselineExt);
                OpenSettings();
            })
            .Do([&] {
                pm::gpi::OverrideFontMetrics(0, 0);
                // The sizes are read from the notebook control's own state, kept in its window
                // data, so this test depends on the layout of BookState.
                const auto* pState =
                    (const pm::win::controls::BookState*)WinQueryWindowPtr(Book(), pm::win::kQwpControlState);
                ASSERT_NE(pState, nullptr);
                EXPECT_EQ(pState->dims.cxMajor, c.cxTab) << c.lAveCharWidth;
                EXPECT_EQ(pState->dims.cyMajor, c.cyTab) << c.lMaxBaselineExt;
                EXPECT_EQ(pState->dims.cxMinor, 0);
                EXPECT_EQ(pState->dims.cyMinor, 0);
                EXPECT_EQ(pState->dims.cxButton, 20);
                EXPECT_EQ(pState->dims.cyButton, 20);
            })
            .Do(AppScript::QuitNow);
        env.Run(script);
        // Repeated outside the script, so the next case and later tests start with the real
        // metrics even if the step above was not reached.
        pm::gpi::OverrideFontMetrics(0, 0);
    }
}

TEST(SettingsWindow, SettingsItemOfThePopupMenuOpensTheWindow) {
    SettingsEnv env;
    AppScript script;
    // Goes through the popup menu instead of OpenSettings, so the link from the menu item to the
    // command is covered too.
    script.Step1(StepKind::RightClick, kMainList)
        .Step1(StepKind::Menu, "Settings")
        .Step1(StepKind::ExpectWindow, kSettingsBook)
        .Do([] { EXPECT_EQ(TopPageId(), PageId(kProgram)); })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// The window the user sees at the centre of a window: the window itself or
// one inside it when nothing covers it.
bool SeenAtItsCentre(HWND hwnd) {
    // Half the width and height is the centre in the window's own coordinates, which is then
    // mapped to the desktop. A field of 200 by 30 gives (100, 15), moved by the field's place on
    // the screen.
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL ptl{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &ptl, 1);
    // TRUE makes the search go down into child windows, so the hit may be a window inside the one
    // asked about. If something else covers the centre, that other window is found and the result
    // is false.
    const HWND hwndSeen = WinWindowFromPoint(HWND_DESKTOP, &ptl, TRUE);
    return hwndSeen == hwnd || WinIsChild(hwndSeen, hwnd);
}

// The fields are children of the page's dialog, so the search starts from the page and not from
// the notebook.
HWND ProgramField(USHORT idField) { return WinWindowFromID(PageWindow(kProgram), idField); }

// Opened from the keyboard, the window has the focus on the notebook's tabs:
// the tabs' mnemonics and Alt+PageDown/PageUp turn the pages at once, and
// Tab goes into the page on top.
TEST(SettingsWindow, OpensWithTheFocusOnTheTabsSoTheKeysWorkAtOnce) {
    SettingsEnv env;
    // The order matters, as each key starts from the page the one before it left on top. From
    // Program, Alt+T gives Timer and Alt+PageDown goes one on to Options; from Compress,
    // Alt+PageUp goes back to Options, where Alt+O then stays.
    struct Case {
        const char* key;
        Page top;
    } cases[] = {{"Alt+T", kTimer},        {"Alt+PageDown", kOptions}, {"Alt+C", kCompress},
                 {"Alt+PageUp", kOptions}, {"Alt+O", kOptions},        {"Alt+P", kProgram}};
    AppScript script;
    // Shift+F10 opens the popup menu from the keyboard, so no click has moved the focus before it
    // is checked.
    script.Step1(StepKind::Key, "Shift+F10")
        .Step1(StepKind::Menu, "Settings")
        .Step1(StepKind::ExpectWindow, kSettingsBook)
        .Do([] {
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), SettingsFrame());
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Book());
        });
    // The step keeps a reference to c, which is an element of cases and not a copy, so cases must
    // live until Run has returned.
    for (const Case& c : cases)
        script.Step1(StepKind::Key, c.key).Do([&c] { EXPECT_EQ(TopPageId(), PageId(c.top)) << c.key; });
    script.Step1(StepKind::Key, "Tab")
        .Do([] { EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ProgramField(ID_PROFILEPATH)); })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

// Esc on a page stores nothing, and the page stays in sight with what was
// typed in it; Alt+F4 on a page closes the whole window at once, committing
// the page on top as closing does.
TEST(SettingsWindow, EscOrAltF4OnAPageNeverLeavesItBlank) {
    SettingsEnv env;
    AppScript script;
    // Tab goes from the tabs into the profile path field. End and Shift+Home then select the old
    // text, so the typed path replaces it instead of being added to it.
    script.Do(OpenSettings)
        .Step1(StepKind::Key, "Tab")
        .Steps({MakeStep(StepKind::Key, "End"), MakeStep(StepKind::Key, "Shift+Home"),
                MakeStep(StepKind::Type, "C:\\MINE.INI")})
        .Step1(StepKind::Key, "Esc")
        .Do([] {
            EXPECT_STREQ(MainState()->szProfilePath, "C:\\OS2\\TAMRIND.INI");
            // A visible style alone would not show that the page is in sight, so the field is
            // looked up at its place on the screen.
            EXPECT_TRUE(SeenAtItsCentre(ProgramField(ID_PROFILEPATH)));
            EXPECT_EQ(FieldText(kProgram, ID_PROFILEPATH), "C:\\MINE.INI");
        })
        .Steps({MakeStep(StepKind::Key, "Alt+T"), MakeStep(StepKind::Key, "Alt+P")})
        .Do([] { EXPECT_TRUE(SeenAtItsCentre(ProgramField(ID_PROFILEPATH))); })
        .Step1(StepKind::Click, SettingsItem(ID_PROFILEPATH))
        .Step1(StepKind::Key, "Alt+F4")
        .Do([] {
            EXPECT_EQ(SettingsFrame(), NULLHANDLE);
            // Alt+F4 was pressed inside a field of the settings window and must close that window
            // only.
            ASSERT_NE(MainFrame(), NULLHANDLE);
            EXPECT_STREQ(MainState()->szProfilePath, "C:\\MINE.INI");
            EXPECT_EQ(StoredProfilePath(), "C:\\MINE.INI");
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

}  // namespace
}  // namespace pm::test
