// The product information dialog: the logo, the version and the credits.
// Shown as a logo at start-up and from the Help menu; it closes by its own
// timer, OK, Alt+O, Enter or Esc.
#include <cstdio>

#include "tamrind.h"

namespace {

void DrawLogo(HWND hwndDlg) {
    const HWND hwndLogo = WinWindowFromID(hwndDlg, ID_LOGOAREA);
    const HPS hps = WinBeginPaint(hwndLogo, NULLHANDLE, nullptr);
    RECTL rcl{};
    WinQueryWindowRect(hwndLogo, &rcl);
    WinFillRect(hps, &rcl, CLR_WHITE);
    const HBITMAP hbm = GpiLoadBitmap(hps, NULLHANDLE, ID_LOGO, rcl.xRight, rcl.yTop);
    WinDrawBitmap(hps, hbm, nullptr, (PPOINTL)&rcl, CLR_BLUE, CLR_BACKGROUND, DBM_STRETCH);
    WinEndPaint(hps);
    GpiDeleteBitmap(hbm);
}

}  // namespace

MRESULT EXPENTRY ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        CHAR szVersion[80];
        std::snprintf(szVersion, sizeof szVersion, "Tamrind - Version %s", TAMRIND_VERSION);
        WinSetDlgItemText(hwnd, ID_VERSION, szVersion);
        CenterWindow(hwnd, HWND_DESKTOP);
        const ULONG* pulDisplayTime = (const ULONG*)PVOIDFROMMP(mp2);
        WinStartTimer(NULLHANDLE, hwnd, ID_LOGO_TIMER, pulDisplayTime ? *pulDisplayTime : 0xFFFFFFFFUL);
        return (MRESULT)FALSE;
    }
    case WM_PAINT: {
        const MRESULT mr = WinDefDlgProc(hwnd, msg, mp1, mp2);
        DrawLogo(hwnd);
        return mr;
    }
    case WM_TIMER: WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID); return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinStopTimer(NULLHANDLE, hwnd, ID_LOGO_TIMER);
            WinDismissDlg(hwnd, TRUE);
        }
        return 0;
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
