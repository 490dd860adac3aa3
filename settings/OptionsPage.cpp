// The Options page: one check box per option bit. The bits change only at
// the commit; bits the page does not show keep their stored value.
#include "tamrind.h"

namespace {

struct OptionBox {
    USHORT idControl;
    ULONG flBit;
};

const OptionBox aOptionBoxes[] = {
    {ID_AT_LOCKUP, OPT_RANDOM_AT_LOCKUP},
    {ID_AT_STARTUP, OPT_RANDOM_AT_STARTUP},
    {ID_SHUFFLE, OPT_SHUFFLE},
    {ID_ONLY_ON_LOCKUP, OPT_ONLY_ON_LOCKUP},
    {ID_LOG, OPT_LOG},
    {0, 0},
};

// A build that does not offer "Change bitmap only on lockup" has no check box
// for it (its id is the Default button there).
BOOL Shown(const OptionBox* pBox) { return pBox->flBit != OPT_ONLY_ON_LOCKUP || kBuild.fOnlyOnLockup; }

void Commit(HWND hwnd, AppState* pAppState) {
    for (const OptionBox* pBox = aOptionBoxes; pBox->idControl; ++pBox) {
        if (!Shown(pBox)) continue;
        if (SHORT1FROMMR(WinSendDlgItemMsg(hwnd, pBox->idControl, BM_QUERYCHECK, MPVOID, MPVOID)))
            pAppState->flOptions |= pBox->flBit;
        else
            pAppState->flOptions &= ~pBox->flBit;
    }
    WinDismissDlg(hwnd, TRUE);
}

}  // namespace

MRESULT EXPENTRY OptionsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        AppState* pAppState = (AppState*)PVOIDFROMMP(mp2);
        WinSetWindowPtr(hwnd, QWL_USER, pAppState);
        for (const OptionBox* pBox = aOptionBoxes; pBox->idControl; ++pBox)
            if (Shown(pBox))
                WinSendDlgItemMsg(hwnd, pBox->idControl, BM_SETCHECK,
                                  MPFROMSHORT((pAppState->flOptions & pBox->flBit) ? 1 : 0), MPVOID);
        return (MRESULT)FALSE;
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            Commit(hwnd, StateOf(hwnd));
            return (MRESULT)TRUE;
        }
        if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, FALSE);
            return (MRESULT)FALSE;
        }
        if (SHORT1FROMMP(mp1) == kBuild.idOptionsDefault)
            for (const OptionBox* pBox = aOptionBoxes; pBox->idControl; ++pBox)
                if (Shown(pBox)) WinSendDlgItemMsg(hwnd, pBox->idControl, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
        return (MRESULT)FALSE;
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
