// The Compress page: the program that unpacks compressed bitmaps. A click on
// a radio button stores its id at once; the commit has nothing left to store.
#include "tamrind.h"

MRESULT EXPENTRY CompressDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        AppState* pAppState = (AppState*)PVOIDFROMMP(mp2);
        WinSetWindowPtr(hwnd, QWL_USER, pAppState);
        // A stored value that names no radio button marks none.
        WinSendDlgItemMsg(hwnd, pAppState->idDecompressor, BM_SETCHECK, MPFROMSHORT(TRUE), MPVOID);
        return (MRESULT)FALSE;
    }
    case WM_CONTROL: {
        const USHORT id = SHORT1FROMMP(mp1);
        if (id >= ID_DECOMP_NONE && id <= kBuild.idLastDecompressor)
            ((AppState*)WinQueryWindowPtr(hwnd, QWL_USER))->idDecompressor = id;
        return (MRESULT)FALSE;
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            WinDismissDlg(hwnd, TRUE);
            return (MRESULT)TRUE;
        }
        if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, FALSE);
            return (MRESULT)FALSE;
        }
        // The radio buttons' ids are the stored values: the default's button is marked.
        if (SHORT1FROMMP(mp1) == kBuild.idCompressDefault)
            WinSendDlgItemMsg(hwnd, StoredFieldAt(offsetof(UserProfile, idDecompressor)).ulDefault, BM_SETCHECK,
                              MPFROMSHORT(TRUE), MPVOID);
        return (MRESULT)FALSE;
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
