// One dialog procedure for two dialogs: the profile path dialog of the first
// start (only the path field), and the Program page of the settings notebook
// (profile path, the typed desktop title where the build has one, workplace
// location and target bitmap file).
#include "tamrind.h"

namespace {

// Runs from WM_INITDLG for both dialogs, so it must not touch controls the first-start dialog
// lacks.
void FillFields(HWND hwnd, const AppState* pAppState) {
    WinSetDlgItemText(hwnd, ID_PROFILEPATH, pAppState->szProfilePath);
    // CreateNotebook clears fFirstRun before it loads a page, so a set flag here means the path
    // dialog of the first start. The return skips the fields that only the notebook page has.
    if (pAppState->fFirstRun) {
        CenterWindow(hwnd, HWND_DESKTOP);
        return;
    }
    // Null in the full build, which then skips the title; elsewhere pachValue is a member pointer
    // that picks the buffer inside the state.
    if (const TypedField* pName = kBuild.pDesktopName)
        WinSetDlgItemText(hwnd, pName->idControl, pAppState->*pName->pachValue);
    WinSetDlgItemText(hwnd, ID_WORKPLACE, pAppState->szWorkplace);
    WinSetDlgItemText(hwnd, ID_TARGET, pAppState->szTarget);
}

void Commit(HWND hwnd, AppState* pAppState) {
    WinQueryDlgItemText(hwnd, ID_PROFILEPATH, sizeof pAppState->szProfilePath, pAppState->szProfilePath);
    // Only the profile path is written to the user profile here; the other fields just go into the
    // state.
    PrfWriteProfileString(HINI_USERPROFILE, "Tamrind:Profile", "Profile Path Information", pAppState->szProfilePath);
    if (!pAppState->fFirstRun) {
        if (const TypedField* pName = kBuild.pDesktopName)
            WinQueryDlgItemText(hwnd, pName->idControl, CCHMAXPATH_TAMRIND, pAppState->*pName->pachValue);
        WinQueryDlgItemText(hwnd, ID_WORKPLACE, sizeof pAppState->szWorkplace, pAppState->szWorkplace);
        WinQueryDlgItemText(hwnd, ID_TARGET, sizeof pAppState->szTarget, pAppState->szTarget);
    }
    WinDismissDlg(hwnd, TRUE);
}

// Changes only the controls: the state keeps its old values until Commit reads the fields back.
void FillDefaults(HWND hwnd, const AppState* pAppState) {
    WinSetDlgItemText(hwnd, ID_PROFILEPATH, pAppState->szDefaultProfilePath);
    if (pAppState->fFirstRun) return;
    if (const TypedField* pName = kBuild.pDesktopName)
        WinSetDlgItemText(hwnd, pName->idControl, pAppState->*pName->pachDefault);
    WinSetDlgItemText(hwnd, ID_WORKPLACE, pAppState->szDefaultWorkplace);
    WinSetDlgItemText(hwnd, ID_TARGET, pAppState->szDefaultTarget);
}

}  // namespace

MRESULT EXPENTRY ProgramDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // The window word must be set first, because StateOf reads the state from it in the calls
        // that follow.
        WinSetWindowPtr(hwnd, QWL_USER, PVOIDFROMMP(mp2));
        FillFields(hwnd, StateOf(hwnd));
        return (MRESULT)FALSE;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        // Also sent by the notebook code, when the user turns to another page or the settings
        // window closes.
        case DID_OK: Commit(hwnd, StateOf(hwnd)); return (MRESULT)TRUE;
        case DID_CANCEL: WinDismissDlg(hwnd, FALSE); return (MRESULT)FALSE;
        case ID_PROGRAM_DEFAULT: FillDefaults(hwnd, StateOf(hwnd)); return (MRESULT)FALSE;
        default: return (MRESULT)FALSE;
        }
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
