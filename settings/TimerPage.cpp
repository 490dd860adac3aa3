// The Timer page: timed selection on or off, and its period in minutes.
// A radio button click writes fTimed at once; the period and the timer take
// effect at the commit.
#include "tamrind.h"

namespace {

void InitPage(HWND hwnd, AppState* pAppState) {
    WinSetWindowPtr(hwnd, QWL_USER, pAppState);
    WinSendDlgItemMsg(hwnd, pAppState->fTimed ? ID_TIMED : ID_NOTIMED, BM_SETCHECK, MPFROMSHORT(TRUE), MPVOID);
    WinSendDlgItemMsg(hwnd, ID_TIMEOUT, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(1));
    WinSendDlgItemMsg(hwnd, ID_TIMEOUT, SPBM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID);
    WinSendDlgItemMsg(hwnd, ID_TIMEOUT, SPBM_SETCURRENTVALUE, MPFROMLONG(pAppState->cTimeoutMinutes), MPVOID);
}

void Commit(HWND hwnd, AppState* pAppState) {
    // The countdown needs at least one minute: text that is empty or out of
    // range keeps the last valid value.
    ULONG ulValue = 0;
    if (WinSendDlgItemMsg(hwnd, ID_TIMEOUT, SPBM_QUERYVALUE, MPFROMP(&ulValue), MPFROM2SHORT(0, SPBQ_DONOTUPDATE)) &&
        ulValue >= 1 && ulValue <= 60)
        pAppState->cTimeoutMinutes = ulValue;
    if (pAppState->fTimed) {
        pAppState->cMinutesLeft = pAppState->cTimeoutMinutes;
        WinStartTimer(NULLHANDLE, pAppState->hwndClient, ID_TIMER, 60000);
    } else {
        WinStopTimer(NULLHANDLE, pAppState->hwndClient, ID_TIMER);
    }
    WinDismissDlg(hwnd, TRUE);
}

}  // namespace

MRESULT EXPENTRY TimerDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: InitPage(hwnd, (AppState*)PVOIDFROMMP(mp2)); return (MRESULT)FALSE;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == ID_TIMED) StateOf(hwnd)->fTimed = 1;
        if (SHORT1FROMMP(mp1) == ID_NOTIMED) StateOf(hwnd)->fTimed = 0;
        return (MRESULT)FALSE;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK: Commit(hwnd, StateOf(hwnd)); return (MRESULT)TRUE;
        case DID_CANCEL: WinDismissDlg(hwnd, FALSE); return (MRESULT)FALSE;
        case ID_TIMER_DEFAULT:
            WinSendDlgItemMsg(hwnd, ID_NOTIMED, BM_SETCHECK, MPFROMSHORT(TRUE), MPVOID);
            WinSendDlgItemMsg(hwnd, ID_TIMEOUT, SPBM_SETCURRENTVALUE,
                              MPFROMLONG(StoredFieldAt(offsetof(UserProfile, cTimeoutMinutes)).ulDefault), MPVOID);
            return (MRESULT)FALSE;
        default: return (MRESULT)FALSE;
        }
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
