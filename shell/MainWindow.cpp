// The main window's client: its creation, layout, pop-up menu, and the
// translation of keys, list notifications, timer ticks and the lockup notice
// into commands.
#include <cstdio>

#include "tamrind.h"

namespace {

PCSZ const kAppSavePos = "Tamrind:SavePos";

void SeedFromClock() {
    DATETIME dt{};
    DosGetDateTime(&dt);
    // Hundredths times one hundred plus seconds: a value from 0 to 9959.
    SeedRandom((ULONG)dt.hundredths * 100 + dt.seconds);
}

void AddSwitchEntry(HWND hwndFrame) {
    SWCNTRL swctl{};
    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(hwndFrame, &pid, &tid);
    swctl.hwnd = hwndFrame;
    swctl.hwndIcon = NULLHANDLE;
    swctl.hprog = NULLHANDLE;
    swctl.idProcess = pid;
    swctl.idSession = 0;
    swctl.uchVisibility = SWL_VISIBLE;
    swctl.fbJump = SWL_JUMPABLE;
    std::snprintf(swctl.szSwtitle, sizeof swctl.szSwtitle, "%s", "Tamrind");
    WinAddSwitchEntry(&swctl);
}

void CreateControls(HWND hwnd, AppState* pAppState) {
    if (!WinCreateWindow(hwnd, WC_STATIC, "File Path:", WS_VISIBLE | SS_TEXT | DT_VCENTER | DT_LEFT, 0, 0, 0, 0, hwnd,
                         HWND_TOP, ID_PATHLABEL, nullptr, nullptr))
        ReportPMError("CreateMsg", "WinCreateWindow Static Text");

    // The field is created empty and takes the stored pattern once its limit
    // is raised: created with it, the default limit of 32 would cut it.
    const HWND hwndPath = WinCreateWindow(hwnd, WC_ENTRYFIELD, "",
                                          WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL | ES_LEFT, 0,
                                          0, 0, 0, hwnd, HWND_TOP, ID_PATHFIELD, nullptr, nullptr);
    if (hwndPath) {
        WinSendMsg(hwndPath, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH_TAMRIND), MPVOID);
        WinSetWindowText(hwndPath, pAppState->szFileSpec);
    } else {
        ReportPMError("CreateMsg", "WinCreateWindow EntryField");
    }

    const HWND hwndList =
        WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | WS_GROUP | WS_TABSTOP | LS_HORZSCROLL | LS_NOADJUSTPOS, 0, 0,
                        0, 0, hwnd, HWND_TOP, ID_LISTBOX, nullptr, nullptr);
    if (hwndList)
        pAppState->pfnOldListBoxProc = WinSubclassWindow(hwndList, ListBoxSubclassProc);
    else
        ReportPMError("CreateMsg", "WinCreateWindow Listbox");
}

void ShowPopupMenu(HWND hwnd, AppState* pAppState) {
    POINTL ptl{};
    WinQueryPointerPos(HWND_DESKTOP, &ptl);
    WinMapWindowPoints(HWND_DESKTOP, hwnd, &ptl, 1);
    // The menu is loaded once and shown again at every request.
    if (!pAppState->hwndPopupMenu || !WinIsWindow(NULLHANDLE, pAppState->hwndPopupMenu))
        pAppState->hwndPopupMenu = WinLoadMenu(hwnd, NULLHANDLE, ID_POPUPMENU);
    if (!pAppState->hwndPopupMenu) return;
    WinPopupMenu(hwnd, WinQueryWindow(hwnd, QW_PARENT), pAppState->hwndPopupMenu, ptl.x, ptl.y, 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

void PaintClient(HWND hwnd) {
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    GpiErase(hps);
    WinEndPaint(hps);
}

void TimerTick(HWND hwnd, AppState* pAppState) {
    if (pAppState->cMinutesLeft > 0) --pAppState->cMinutesLeft;
    if (pAppState->cMinutesLeft == 0) {
        pAppState->cMinutesLeft = pAppState->cTimeoutMinutes;
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_RANDOM), MPVOID);
    }
}

// Enter in the path field acts when the key is released: the list is read
// anew from the typed pattern.
void PathFieldKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = CHARMSG_FS(mp1);
    const USHORT vk = CHARMSG_VKEY(mp2);
    if ((fs & KC_KEYUP) && (fs & KC_VIRTUALKEY) && WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(hwnd, ID_PATHFIELD) &&
        (vk == VK_NEWLINE || vk == VK_ENTER))
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_REFRESH), MPFROMSHORT(1));
}

// Tab and Shift+Tab, passed up by the path field and the list, move the
// focus between them.
BOOL TabKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = CHARMSG_FS(mp1);
    const USHORT vk = CHARMSG_VKEY(mp2);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY) || (vk != VK_TAB && vk != VK_BACKTAB)) return FALSE;
    const BOOL fBack = vk == VK_BACKTAB || (fs & KC_SHIFT);
    const HWND hwndNext = WinEnumDlgItem(hwnd, WinQueryFocus(HWND_DESKTOP), fBack ? EDI_PREVTABITEM : EDI_NEXTTABITEM);
    if (hwndNext) WinSetFocus(HWND_DESKTOP, hwndNext);
    return TRUE;
}

// Selects the item of the list named pszName (letter case does not count,
// as in file names) and installs it as the Select command does.
BOOL SelectNamedBitmap(HWND hwnd, PCSZ pszName) {
    const HWND hwndList = WinWindowFromID(hwnd, ID_LISTBOX);
    if (!hwndList || !pszName) return FALSE;
    const LONG index = LONGFROMMR(WinSendMsg(hwndList, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP(pszName)));
    if (index < 0) return FALSE;
    WinSendMsg(hwndList, LM_SELECTITEM, MPFROMLONG(index), MPFROMLONG(TRUE));
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_SELECT), MPVOID);
    return TRUE;
}

}  // namespace

void LayOutControls(HWND hwnd, MPARAM mp2) {
    // The subtractions are made on 16-bit unsigned values, as the window sizes are.
    const USHORT cx = SHORT1FROMMP(mp2);
    const USHORT cy = SHORT2FROMMP(mp2);
    const USHORT yTop = (USHORT)(cy - 34);
    const USHORT cxRight = (USHORT)(cx - 20);
    WinSetWindowPos(WinWindowFromID(hwnd, ID_PATHLABEL), HWND_TOP, 20, yTop, 80, 24, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(WinWindowFromID(hwnd, ID_PATHFIELD), HWND_TOP, 120, yTop, (USHORT)(cxRight - 120), 24,
                    SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(WinWindowFromID(hwnd, ID_LISTBOX), HWND_TOP, 20, 20, (USHORT)(cxRight - 20), (USHORT)(cy - 64),
                    SWP_MOVE | SWP_SIZE);
}

BOOL MainCreate(HWND hwnd, AppState* pAppState) {
    WinSetWindowPtr(hwnd, QWL_USER, pAppState);
    SeedFromClock();
    const HWND hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
    if (pAppState->hwndHelp) WinAssociateHelpInstance(pAppState->hwndHelp, hwndFrame);
    SetUpDesktopTitle(hwnd, pAppState);

    pAppState->hwndClient = hwnd;
    LoadUserProfile(pAppState);
    TitleMainFrame(hwndFrame);
    AddSwitchEntry(hwndFrame);
    CreateControls(hwnd, pAppState);
    PlaceNewControls(hwnd);

    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_REFRESH), MPVOID);
    if (pAppState->fTimed) {
        pAppState->cMinutesLeft = pAppState->cTimeoutMinutes;
        if (!WinStartTimer(NULLHANDLE, hwnd, ID_TIMER, 60000)) ReportPMError("CreateMsg", "WinStartTimer");
    }
    return TRUE;
}

MRESULT EXPENTRY MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == kBuild.msgSetUpClient) {
        MainCreate(hwnd, SetUpState(hwnd, mp1));
        return 0;
    }
    switch (msg) {
    case WM_SIZE:
        // Before set-up there are no controls to place.
        if (StateOf(hwnd)) LayOutControls(hwnd, mp2);
        return 0;
    case WM_COMMAND: MainCommand(hwnd, SHORT1FROMMP(mp1), mp2); return 0;
    case WM_PAINT: PaintClient(hwnd); return 0;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == ID_TIMER && StateOf(hwnd)) TimerTick(hwnd, StateOf(hwnd));
        return 0;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == ID_LISTBOX && SHORT2FROMMP(mp1) == LN_ENTER)
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_SELECT), MPVOID);
        return 0;
    case WM_SAVEAPPLICATION: WinStoreWindowPos(kAppSavePos, "Main Window", WinQueryWindow(hwnd, QW_PARENT)); return 0;
    case WM_CHAR:
        if (TabKey(hwnd, mp1, mp2)) return (MRESULT)TRUE;
        PathFieldKey(hwnd, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
        // The client passes the focus on to the list, where the keys pick a bitmap.
        if (SHORT1FROMMP(mp2) && WinWindowFromID(hwnd, ID_LISTBOX))
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, ID_LISTBOX));
        return 0;
    case HM_ERROR: ReportHelpError(WinQueryWindow(hwnd, QW_PARENT), LONGFROMMP(mp1)); return 0;
    case WM_CONTEXTMENU:
        if (StateOf(hwnd)) ShowPopupMenu(hwnd, StateOf(hwnd));
        return 0;
    case UM_SELECTBITMAP: return MRFROMLONG(SelectNamedBitmap(hwnd, (PCSZ)PVOIDFROMMP(mp2)));
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY ListBoxSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const HWND hwndClient = WinQueryWindow(hwnd, QW_PARENT);
    AppState* pAppState = StateOf(hwndClient);
    if (msg == WM_CONTEXTMENU) WinPostMsg(hwndClient, msg, mp1, mp2);
    return pAppState->pfnOldListBoxProc(hwnd, msg, mp1, mp2);
}
