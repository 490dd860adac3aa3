// The stand-alone build's settings notebook: the frame makes the client, and
// the client builds the notebook on UM_INITCLIENT once the state is in its
// window word; every page's dialog is loaded at once.
#include "Notebook.h"

HWND CreateSettingsFrame(AppState* pAppState, ULONG* pflCreate) {
    HWND hwndClient = NULLHANDLE;
    const HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_SAVEBITS, pflCreate, "Tamrind Settings",
                                              "Tamrind - Settings", 0, NULLHANDLE, ID_SETTINGSWND, &hwndClient);
    if (!hwndFrame) return NULLHANDLE;
    pAppState->hwndSettingsFrame = hwndFrame;
    if (pAppState->hwndHelp) WinAssociateHelpInstance(pAppState->hwndHelp, hwndFrame);
    WinSetWindowPtr(hwndClient, QWL_USER, pAppState);
    // Sent to the client itself: the frame does not pass private messages on.
    WinSendMsg(hwndClient, UM_INITCLIENT, MPVOID, MPVOID);
    return hwndFrame;
}

// Every page gets its dialog at once; nothing about the pages is kept.
void CreateNotebook(HWND hwnd, AppState* pAppState) {
    const HWND hwndBook = CreateBook(hwnd);
    SetBookColors(hwndBook);
    pAppState->fFirstRun = 0;
    for (const PageDef* pDef = aPageDefs; pDef->szTab[0]; ++pDef) {
        const ULONG ulPageId = LONGFROMMR(WinSendMsg(
            hwndBook, BKM_INSERTPAGE, MPVOID, MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE | BKA_STATUSTEXTON, BKA_LAST)));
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
