// The full build's settings notebook: the client is made with the state as
// its creation data and builds the notebook on WM_CREATE; each page's dialog
// is loaded the first time the page is turned to, and the notebook's page
// table in the state record keeps which dialog belongs to which page.
#include "Notebook.h"

HWND CreateSettingsFrame(AppState* pAppState, ULONG* pflCreate) {
    const HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_SAVEBITS, pflCreate, nullptr, "Tamrind - Settings", 0,
                                              NULLHANDLE, ID_SETTINGSWND, nullptr);
    if (!hwndFrame) return NULLHANDLE;
    pAppState->hwndSettingsFrame = hwndFrame;
    WinCreateWindow(hwndFrame, "Tamrind Settings", nullptr, 0, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_CLIENT, pAppState,
                    nullptr);
    if (pAppState->hwndHelp) WinAssociateHelpInstance(pAppState->hwndHelp, hwndFrame);
    return hwndFrame;
}

void CreateNotebook(HWND hwnd, AppState* pAppState) {
    WinSetWindowPtr(hwnd, QWL_USER, pAppState);
    const HWND hwndBook = CreateBook(hwnd);
    WinSendMsg(hwndBook, BKM_SETDIMENSIONS, MPFROM2SHORT(20, 20), MPFROMSHORT(BKA_PAGEBUTTON));
    SetBookColors(hwndBook);
    pAppState->fFirstRun = 0;

    int iPage = 0;
    for (const PageDef* pDef = aPageDefs; pDef->szTab[0]; ++pDef, ++iPage) {
        const ULONG ulPageId = LONGFROMMR(
            WinSendMsg(hwndBook, BKM_INSERTPAGE, MPVOID, MPFROM2SHORT(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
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
