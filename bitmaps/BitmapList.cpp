// The bitmap list: filled from the search pattern typed in the path
// field, and turned back into full paths through the directory part of the
// pattern of the last refresh.
#include <cstring>

#include "tamrind.h"

HPOINTER ShowWaitPointer(void) {
    const HPOINTER hptrOld = WinQueryPointer(HWND_DESKTOP);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    return hptrOld;
}

void RestorePointer(HPOINTER hptrOld) { WinSetPointer(HWND_DESKTOP, hptrOld); }

BOOL RefreshBitmapList(HWND hwndClient) {
    const HPOINTER hptrOld = ShowWaitPointer();
    AppState* pAppState = (AppState*)WinQueryWindowPtr(hwndClient, QWL_USER);
    const HWND hwndList = WinWindowFromID(hwndClient, ID_LISTBOX);
    WinQueryWindowText(WinWindowFromID(hwndClient, ID_PATHFIELD), sizeof pAppState->szFileSpec, pAppState->szFileSpec);
    WinSendMsg(hwndList, LM_DELETEALL, MPVOID, MPVOID);

    HDIR hdir = HDIR_CREATE;
    FILEFINDBUF3 ffb{};
    ULONG cFound = 1;
    APIRET rc = DosFindFirst(pAppState->szFileSpec, &hdir, FILE_NORMAL, &ffb, sizeof ffb, &cFound, FIL_STANDARD);
    while (rc == NO_ERROR) {
        WinSendMsg(hwndList, LM_INSERTITEM, MPFROMLONG(LIT_SORTASCENDING), MPFROMP(ffb.achName));
        cFound = 1;
        rc = DosFindNext(hdir, &ffb, sizeof ffb, &cFound);
    }
    DosFindClose(hdir);
    RestorePointer(hptrOld);
    return TRUE;
}

// The buffer holds the whole directory part and the whole item name.
BOOL QuerySelectedBitmapPath(HWND hwndClient, PSZ pszPath, ULONG cchPath, LONG* piItem) {
    AppState* pAppState = (AppState*)WinQueryWindowPtr(hwndClient, QWL_USER);
    const HWND hwndList = WinWindowFromID(hwndClient, ID_LISTBOX);
    *piItem = (LONG)LONGFROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), MPVOID));
    if (*piItem == LIT_NONE) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return FALSE;
    }
    const char* pszLastSlash = std::strrchr(pAppState->szFileSpec, '\\');
    const size_t cchDir = pszLastSlash ? (size_t)(pszLastSlash - pAppState->szFileSpec) + 1 : 0;
    if (cchDir + 256 > cchPath) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return FALSE;
    }
    std::memcpy(pszPath, pAppState->szFileSpec, cchDir);
    WinSendMsg(hwndList, LM_QUERYITEMTEXT, MPFROMLBINDEXSHORT(*piItem, 256), MPFROMP(pszPath + cchDir));
    return TRUE;
}
