// The settings window: a frame whose client holds one notebook. Each page is
// a modeless dialog (loaded when the page is first selected, or all at once,
// as the build makes its notebook: NotebookFull.cpp, NotebookStandalone.cpp);
// a page commits (WM_COMMAND DID_OK) when the user turns away from it, and
// the page on top commits when the window closes.
#include <cstdio>

#include "Notebook.h"
#include "tamrind.h"

const PageDef aPageDefs[] = {
    {"~Program", ProgramDlgProc, IDD_PROGRAM},
    {"~Timer", TimerDlgProc, IDD_TIMER},
    {"~Options", OptionsDlgProc, IDD_OPTIONS},
    {"~Compress", CompressDlgProc, IDD_COMPRESS},
    {"", nullptr, 0},
};

namespace {

PCSZ const kAppSavePos = "Tamrind:SavePos";
PCSZ const kKeySettings = "Settings Window";

void SizeTabsFromFont(HWND hwndBook) {
    const HPS hps = WinGetPS(hwndBook);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    const USHORT cxTab = (USHORT)(8 * (fm.lAveCharWidth + 4));
    const USHORT cyTab = (USHORT)(fm.lMaxBaselineExt + 6);
    WinSendMsg(hwndBook, BKM_SETDIMENSIONS, MPFROM2SHORT(cxTab, cyTab), MPFROMSHORT(BKA_MAJORTAB));
    WinSendMsg(hwndBook, BKM_SETDIMENSIONS, MPFROM2SHORT(0, 0), MPFROMSHORT(BKA_MINORTAB));
}

void CloseSettings(HWND hwnd) {
    const HWND hwndBook = WinWindowFromID(hwnd, ID_NOTEBOOK);
    const ULONG ulTop = LONGFROMMR(WinSendMsg(hwndBook, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0)));
    const HWND hwndTop = HWNDFROMMP(WinSendMsg(hwndBook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ulTop), MPVOID));
    if (hwndTop) WinSendMsg(hwndTop, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
    AppState* pAppState = StateOf(hwnd);
    if (pAppState) pAppState->hwndSettingsFrame = NULLHANDLE;
    WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT));
}

}  // namespace

HWND CreateBook(HWND hwndClient) {
    const HWND hwndBook = WinCreateWindow(hwndClient, WC_NOTEBOOK, "", WS_VISIBLE | BKS_MAJORTABRIGHT | BKS_BACKPAGESBR,
                                          0, 0, 0, 0, hwndClient, HWND_TOP, ID_NOTEBOOK, nullptr, nullptr);
    SizeTabsFromFont(hwndBook);
    return hwndBook;
}

void SetBookColors(HWND hwndBook) {
    WinSendMsg(hwndBook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
               MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
    WinSendMsg(hwndBook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
               MPFROMLONG(BKA_BACKGROUNDMAJORCOLORINDEX));
}

BOOL OpenSettingsWindow(AppState* pAppState) {
    // There is only ever one settings window: a second request brings it to the front.
    if (pAppState->hwndSettingsFrame && WinIsWindow(NULLHANDLE, pAppState->hwndSettingsFrame)) {
        WinSetWindowPos(pAppState->hwndSettingsFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, pAppState->hwndSettingsFrame);
        return TRUE;
    }
    ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SHELLPOSITION;
    const HWND hwndFrame = CreateSettingsFrame(pAppState, &flCreate);
    if (!hwndFrame) {
        ReportPMError("Notebook", "WinCreateStdWindow");
        return TRUE;
    }
    PlaceWindow(hwndFrame, kKeySettings, TRUE);
    return TRUE;
}

MRESULT EXPENTRY SettingsWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == kBuild.msgSetUpClient) {
        CreateNotebook(hwnd, SetUpState(hwnd, mp1));
        return 0;
    }
    switch (msg) {
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == ID_NOTEBOOK && SHORT2FROMMP(mp1) == BKN_PAGESELECTED)
            PageSelected(hwnd, (const PAGESELECTNOTIFY*)PVOIDFROMMP(mp2));
        return 0;
    case WM_CLOSE: CloseSettings(hwnd); return 0;
    case WM_SETFOCUS:
        // The client passes the focus on to the notebook, on the top page's tab.
        if (SHORT1FROMMP(mp2) && WinWindowFromID(hwnd, ID_NOTEBOOK))
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, ID_NOTEBOOK));
        return 0;
    case WM_SIZE:
        WinSetWindowPos(WinWindowFromID(hwnd, ID_NOTEBOOK), NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                        SWP_MOVE | SWP_SIZE);
        return 0;
    case WM_SAVEAPPLICATION: WinStoreWindowPos(kAppSavePos, kKeySettings, WinQueryWindow(hwnd, QW_PARENT)); return 0;
    case HM_ERROR: ReportHelpError(WinQueryWindow(hwnd, QW_PARENT), LONGFROMMP(mp1)); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
