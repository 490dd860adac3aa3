// The settings window: a frame whose client holds one notebook. Each page is
// a modeless dialog loaded the first time its page is selected; a page
// commits (WM_COMMAND DID_OK) when the user turns away from it, and the page
// on top commits when the window closes.
#include <cstdio>

#include "tamrind.h"

namespace {

struct PageDef {
    CHAR szTab[40];
    PFNWP pfnDlgProc;
    USHORT idDlg;
};

const PageDef aPageDefs[] = {
    {"~Program", ProgramDlgProc, IDD_PROGRAM},
    {"~Timer", TimerDlgProc, IDD_TIMER},
    {"~Options", OptionsDlgProc, IDD_OPTIONS},
    {"~Compress", CompressDlgProc, IDD_COMPRESS},
    {"", nullptr, 0},
};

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

HWND CreateBook(HWND hwndClient) {
    const HWND hwndBook =
        WinCreateWindow(hwndClient, WC_NOTEBOOK, "", WS_VISIBLE | BKS_MAJORTABRIGHT | BKS_BACKPAGESBR, 0, 0, 0, 0,
                        hwndClient, HWND_TOP, ID_NOTEBOOK, nullptr, nullptr);
    SizeTabsFromFont(hwndBook);
    return hwndBook;
}

void SetBookColors(HWND hwndBook) {
    WinSendMsg(hwndBook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
               MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
    WinSendMsg(hwndBook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
               MPFROMLONG(BKA_BACKGROUNDMAJORCOLORINDEX));
}

#ifndef TAMRIND_STANDALONE
void CreateNotebook(HWND hwnd, AppState* pAppState) {
    WinSetWindowPtr(hwnd, QWL_USER, pAppState);
    const HWND hwndBook = CreateBook(hwnd);
    WinSendMsg(hwndBook, BKM_SETDIMENSIONS, MPFROM2SHORT(20, 20), MPFROMSHORT(BKA_PAGEBUTTON));
    SetBookColors(hwndBook);
    pAppState->fFirstRun = 0;

    int iPage = 0;
    for (const PageDef* pDef = aPageDefs; pDef->szTab[0]; ++pDef, ++iPage) {
        const ULONG ulPageId = LONGFROMMR(WinSendMsg(hwndBook, BKM_INSERTPAGE, MPVOID,
                                                     MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
        pAppState->aPages[iPage].ulPageId = ulPageId;
        pAppState->aPages[iPage].pfnDlgProc = pDef->pfnDlgProc;
        pAppState->aPages[iPage].idDlg = pDef->idDlg;
        WinSendMsg(hwndBook, BKM_SETTABTEXT, MPFROMLONG(ulPageId), MPFROMP(pDef->szTab));
    }
    pAppState->aPages[iPage].ulPageId = 0;
    WinSendMsg(hwndBook, BKM_TURNTOPAGE, MPFROMLONG(pAppState->aPages[0].ulPageId), MPVOID);
    WinShowWindow(hwndBook, TRUE);
}

void PageSelected(HWND hwnd, const PAGESELECTNOTIFY* pNotify) {
    AppState* pAppState = StateOf(hwnd);
    const HWND hwndBook = pNotify->hwndBook;
    const HWND hwndOld =
        HWNDFROMMP(WinSendMsg(hwndBook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pNotify->ulPageIdCur), MPVOID));
    if (hwndOld && pNotify->ulPageIdCur != pNotify->ulPageIdNew)
        WinSendMsg(hwndOld, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);

    if (WinSendMsg(hwndBook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pNotify->ulPageIdNew), MPVOID)) return;
    for (const PageEntry* pEntry = pAppState->aPages; pEntry->ulPageId; ++pEntry) {
        if (pEntry->ulPageId != pNotify->ulPageIdNew) continue;
        const HWND hwndPage = WinLoadDlg(hwndBook, hwndBook, pEntry->pfnDlgProc, NULLHANDLE, pEntry->idDlg, pAppState);
        WinSendMsg(hwndBook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(pEntry->ulPageId), MPFROMHWND(hwndPage));
        return;
    }
}
#else
// Every page gets its dialog at once; nothing about the pages is kept.
void CreateNotebook(HWND hwnd, AppState* pAppState) {
    const HWND hwndBook = CreateBook(hwnd);
    SetBookColors(hwndBook);
    pAppState->fFirstRun = 0;
    for (const PageDef* pDef = aPageDefs; pDef->szTab[0]; ++pDef) {
        const ULONG ulPageId =
            LONGFROMMR(WinSendMsg(hwndBook, BKM_INSERTPAGE, MPVOID,
                                  MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE | BKA_STATUSTEXTON, BKA_LAST)));
        WinSendMsg(hwndBook, BKM_SETTABTEXT, MPFROMLONG(ulPageId), MPFROMP(pDef->szTab));
        const HWND hwndPage = WinLoadDlg(hwndBook, hwndBook, pDef->pfnDlgProc, NULLHANDLE, pDef->idDlg, pAppState);
        WinSendMsg(hwndBook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ulPageId), MPFROMHWND(hwndPage));
    }
    // The frame sized this client before the notebook existed: the notebook
    // takes the client's present size.
    SWP swpClient{};
    WinQueryWindowPos(hwnd, &swpClient);
    WinSetWindowPos(hwndBook, NULLHANDLE, 0, 0, swpClient.cx, swpClient.cy, SWP_MOVE | SWP_SIZE);
    WinShowWindow(hwndBook, TRUE);
}

void PageSelected(HWND, const PAGESELECTNOTIFY* pNotify) {
    const HWND hwndOld =
        HWNDFROMMP(WinSendMsg(pNotify->hwndBook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pNotify->ulPageIdCur), MPVOID));
    if (hwndOld) WinSendMsg(hwndOld, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
}
#endif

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

BOOL OpenSettingsWindow(AppState* pAppState) {
    // There is only ever one settings window: a second request brings it to the front.
    if (pAppState->hwndSettingsFrame && WinIsWindow(NULLHANDLE, pAppState->hwndSettingsFrame)) {
        WinSetWindowPos(pAppState->hwndSettingsFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, pAppState->hwndSettingsFrame);
        return TRUE;
    }
    ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SHELLPOSITION;
#ifdef TAMRIND_STANDALONE
    HWND hwndClient = NULLHANDLE;
    const HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_SAVEBITS, &flCreate, "Tamrind Settings",
                                              "Tamrind - Settings", 0, NULLHANDLE, ID_SETTINGSWND, &hwndClient);
    if (!hwndFrame) {
        ReportPMError("Notebook", "WinCreateStdWindow");
        return TRUE;
    }
    pAppState->hwndSettingsFrame = hwndFrame;
    if (pAppState->hwndHelp) WinAssociateHelpInstance(pAppState->hwndHelp, hwndFrame);
    WinSetWindowPtr(hwndClient, QWL_USER, pAppState);
    // Sent to the client itself: the frame does not pass private messages on.
    WinSendMsg(hwndClient, UM_INITCLIENT, MPVOID, MPVOID);
#else
    const HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_SAVEBITS, &flCreate, nullptr, "Tamrind - Settings", 0,
                                              NULLHANDLE, ID_SETTINGSWND, nullptr);
    if (!hwndFrame) {
        ReportPMError("Notebook", "WinCreateStdWindow");
        return TRUE;
    }
    pAppState->hwndSettingsFrame = hwndFrame;
    WinCreateWindow(hwndFrame, "Tamrind Settings", nullptr, 0, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_CLIENT, pAppState,
                    nullptr);
    if (pAppState->hwndHelp) WinAssociateHelpInstance(pAppState->hwndHelp, hwndFrame);
#endif
    PlaceWindow(hwndFrame, kKeySettings, TRUE);
    return TRUE;
}

MRESULT EXPENTRY SettingsWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
#ifdef TAMRIND_STANDALONE
    case UM_INITCLIENT:
        CreateNotebook(hwnd, StateOf(hwnd));
        return 0;
#else
    case WM_CREATE:
        CreateNotebook(hwnd, (AppState*)PVOIDFROMMP(mp1));
        return 0;
#endif
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == ID_NOTEBOOK && SHORT2FROMMP(mp1) == BKN_PAGESELECTED)
            PageSelected(hwnd, (const PAGESELECTNOTIFY*)PVOIDFROMMP(mp2));
        return 0;
    case WM_CLOSE:
        CloseSettings(hwnd);
        return 0;
    case WM_SETFOCUS:
        // The client passes the focus on to the notebook, on the top page's tab.
        if (SHORT1FROMMP(mp2) && WinWindowFromID(hwnd, ID_NOTEBOOK))
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, ID_NOTEBOOK));
        return 0;
    case WM_SIZE:
        WinSetWindowPos(WinWindowFromID(hwnd, ID_NOTEBOOK), NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                        SWP_MOVE | SWP_SIZE);
        return 0;
    case WM_SAVEAPPLICATION:
        WinStoreWindowPos(kAppSavePos, kKeySettings, WinQueryWindow(hwnd, QW_PARENT));
        return 0;
    case HM_ERROR:
        ReportHelpError(WinQueryWindow(hwnd, QW_PARENT), LONGFROMMP(mp1));
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
