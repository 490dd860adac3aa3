// The stand-alone build's windows: the main client is set up by UM_INITCLIENT
// and by nothing before it; the controls and the notebook fill their clients
// from the start; the dialogs' placement and the version shown.
#include <cstdlib>

#include "StandaloneEnv.h"

namespace pm::test {
namespace {

SWP PosOf(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

// The main client's controls: the label and the path field along the top,
// the list below them, 20 pels from the client's edges.
void ExpectControlsFill(HWND hwndClient) {
    const SWP client = PosOf(hwndClient);
    const SWP list = PosOf(WinWindowFromID(hwndClient, ID_LISTBOX));
    const SWP path = PosOf(WinWindowFromID(hwndClient, ID_PATHFIELD));
    EXPECT_EQ(list.x, 20);
    EXPECT_EQ(list.y, 20);
    EXPECT_EQ(list.cx, client.cx - 40);
    EXPECT_EQ(list.cy, client.cy - 64);
    EXPECT_EQ(path.y, client.cy - 34);
    EXPECT_EQ(path.cx, client.cx - 140);
}

// Before UM_INITCLIENT the client has no state and no controls: the messages
// that could reach it then (the frame's WM_CREATE and WM_SIZE, a stray timer
// tick or context menu) change nothing. UM_INITCLIENT then builds it.
TEST(MainClient, NothingHappensBeforeUmInitClient) {
    AppEnv env;
    env.SkipFirstStart();
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 30);
    ASSERT_NE(hmq, NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(hab, "Tamrind Main", MainWndProc, 0, 4));
    ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_SHELLPOSITION;
    HWND hwndClient = NULLHANDLE;
    const HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, FS_BORDER, &flCreate, "Tamrind Main", "", 0, NULLHANDLE,
                                              ID_MAINWND, &hwndClient);
    ASSERT_NE(hwndFrame, NULLHANDLE);
    const struct {
        const char* what;
        ULONG msg;
        MPARAM mp1, mp2;
    } early[] = {
        {"WM_CREATE", WM_CREATE, MPVOID, MPVOID},
        {"WM_SIZE", WM_SIZE, MPFROM2SHORT(10, 10), MPFROM2SHORT(600, 400)},
        {"WM_SIZE to nothing", WM_SIZE, MPFROM2SHORT(600, 400), MPFROM2SHORT(0, 0)},
        {"WM_TIMER", WM_TIMER, MPFROMSHORT(ID_TIMER), MPVOID},
        {"WM_CONTEXTMENU", WM_CONTEXTMENU, MPVOID, MPVOID},
    };
    for (const auto& m : early) {
        SCOPED_TRACE(m.what);
        WinSendMsg(hwndClient, m.msg, m.mp1, m.mp2);
        EXPECT_EQ(WinQueryWindow(hwndClient, QW_TOP), NULLHANDLE);
        EXPECT_EQ(WinQueryWindowPtr(hwndClient, QWL_USER), nullptr);
        EXPECT_TRUE(BoxTexts().empty());
    }
    QMSG qmsg{};
    EXPECT_FALSE(WinPeekMsg(hab, &qmsg, hwndClient, 0, 0, PM_NOREMOVE)) << "message " << qmsg.msg;

    AppState* pAppState = (AppState*)std::calloc(1, sizeof(AppState));
    WinSetWindowPtr(hwndClient, QWL_USER, pAppState);
    WinSendMsg(hwndClient, UM_INITCLIENT, MPVOID, MPVOID);
    EXPECT_EQ(pAppState->hwndClient, hwndClient);
    for (USHORT id : {ID_PATHLABEL, ID_PATHFIELD, ID_LISTBOX})
        EXPECT_NE(WinWindowFromID(hwndClient, id), NULLHANDLE) << id;
    ExpectControlsFill(hwndClient);
    CHAR szTitle[40] = "";
    WinQueryWindowText(hwndFrame, sizeof szTitle, szTitle);
    EXPECT_STREQ(szTitle, "Tamrind");
    EXPECT_STREQ(pAppState->szDesktopNameV1, "OS/2 2.0 Desktop");

    WinDestroyWindow(hwndFrame);
    if (pAppState->hini) PrfCloseProfile(pAppState->hini);
    std::free(pAppState);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// In a run: the main window's controls and the settings notebook fill their
// clients as soon as the windows are shown.
TEST(MainClient, ControlsAndNotebookFillTheirClients) {
    StandaloneEnv env;
    env.Store({});
    AppScript script;
    script.Do([] { ExpectControlsFill(MainClient()); })
        .Do([] { Post(IDM_SETTINGS); })
        .Do([] {
            const HWND hwndSettingsClient = WinWindowFromID(SettingsFrame(), FID_CLIENT);
            const SWP client = PosOf(hwndSettingsClient);
            const SWP book = PosOf(WinWindowFromID(hwndSettingsClient, ID_NOTEBOOK));
            EXPECT_EQ(book.x, 0);
            EXPECT_EQ(book.y, 0);
            EXPECT_EQ(book.cx, client.cx);
            EXPECT_EQ(book.cy, client.cy);
            EXPECT_GT(book.cx, 0);
            // Every page has its dialog from the start.
            for (USHORT id : {IDD_PROGRAM, IDD_TIMER, IDD_OPTIONS, IDD_COMPRESS}) EXPECT_NE(Page(id), NULLHANDLE) << id;
            CloseSettings();
        })
        .Quit();
    env.Run(script);
}

// Both dialogs that are centred on the screen sit a sizing border further
// left and lower by half of two sizing borders, a menu bar and a title bar.
void ExpectStandAloneCentring(HWND hwndDlg) {
    ASSERT_NE(hwndDlg, NULLHANDLE);
    const SWP screen = PosOf(HWND_DESKTOP);
    const SWP dlg = PosOf(hwndDlg);
    const LONG cxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    const LONG cyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    const LONG cyMenu = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    const LONG cyTitle = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    EXPECT_GT(cxBorder + cyBorder + cyMenu + cyTitle, 0);
    EXPECT_EQ(dlg.x, (screen.cx - dlg.cx) / 2 - cxBorder) << dlg.cx;
    EXPECT_EQ(dlg.y, (screen.cy - dlg.cy - 2 * cyBorder - cyMenu - cyTitle) / 2) << dlg.cy;
}

TEST(Dialogs, ProfilePathDialogAtFirstStartIsPlacedLower) {
    AppEnv env;
    AppScript script;
    script.Step1(StepKind::ExpectWindow, kProfilePathDialog)
        .Do([] { ExpectStandAloneCentring(WinWindowFromID(HWND_DESKTOP, IDD_PROFILEPATH)); })
        .Step1(StepKind::Click, ProfilePathItem(DID_OK))
        .Quit();
    env.Run(script);
}

TEST(Dialogs, ProductInformationShowsItsVersionPlacedLower) {
    StandaloneEnv env;
    env.Store({});
    AppScript script;
    script.Do([] { Post(IDM_PRODUCT_INFO); })
        .Step1(StepKind::ExpectWindow, kProductInfo)
        .Do([] {
            const HWND hwndDlg = WinWindowFromID(HWND_DESKTOP, IDD_PRODUCTINFO);
            ExpectStandAloneCentring(hwndDlg);
            EXPECT_EQ(WindowText(WinWindowFromID(hwndDlg, ID_VERSION)), "Tamrind - Version 1.14");
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
        })
        .Quit();
    env.Run(script);
}

}  // namespace
}  // namespace pm::test
