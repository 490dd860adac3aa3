// What the stand-alone build does its own way: no hook library and no
// desktop lookup, so the user types the desktop title and the program asks
// the desktop itself to lock the system; clients set up on UM_INITCLIENT
// once their state is in place; two settings fewer. BuildFull.cpp is its
// counterpart.
#include "tamrind.h"

namespace {

// Without the hook library the desktop itself is asked to lock the system,
// after the random choice, so the new picture is in place before the lockup.
void CmdLockup(HWND hwnd, MPARAM) {
    if (StateOf(hwnd)->flOptions & OPT_RANDOM_AT_LOCKUP) SelectRandomBitmap(hwnd);
    const HWND hwndDesktopWindow = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
    if (hwndDesktopWindow)
        WinPostMsg(hwndDesktopWindow, WM_COMMAND, MPFROMSHORT(WPMENUID_LOCKUP), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

// No lockup notice: a command 418 is unknown here.
const Command aBuildCommands[] = {
    {IDM_LOCKUP, CmdLockup},
    {0, nullptr},
};

const TypedField kDesktopName = {ID_DESKTOPNAME, &AppState::szDesktopNameV1, &AppState::szDefaultDesktopName,
                                 "OS/2 2.0 Desktop"};

}  // namespace

const BuildDifferences kBuild = {
    .msgSetUpClient = UM_INITCLIENT,
    .paCommands = aBuildCommands,
    .pDesktopName = &kDesktopName,
    .fOnlyOnLockup = FALSE,
    .fAutoDecompress = FALSE,  // a stored AUTO unpacks nothing
    .fFailedUnpackingEnds = TRUE,
    .idOptionsDefault = ID_SA_OPTIONS_DEFAULT,
    .idLastDecompressor = ID_DECOMP_UNSQZ2,
    .idCompressDefault = ID_SA_COMPRESS_DEFAULT,
};

// The state pointer is in the window word before UM_INITCLIENT is sent.
AppState* SetUpState(HWND hwndClient, MPARAM) { return StateOf(hwndClient); }

// The frame creates its client; the client is set up by UM_INITCLIENT once
// the state pointer is in its window word. The frame does not pass private
// messages on, so the message goes to the client itself.
HWND CreateMainFrame(AppState* pAppState, ULONG* pflCreate, HWND* phwndClient) {
    const HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, FS_BORDER, pflCreate, "Tamrind Main", "", 0, NULLHANDLE,
                                              ID_MAINWND, phwndClient);
    if (!hwndFrame) return NULLHANDLE;
    WinSetWindowPtr(*phwndClient, QWL_USER, pAppState);
    WinSendMsg(*phwndClient, UM_INITCLIENT, MPVOID, MPVOID);
    return hwndFrame;
}

// The title is typed on the Program page: there is nothing to look up.
void SetUpDesktopTitle(HWND, AppState*) {}

void TitleMainFrame(HWND hwndFrame) { WinSetWindowText(hwndFrame, "Tamrind"); }

// The frame sized this client before its set-up, when there were no
// controls to place: they take its present size now.
void PlaceNewControls(HWND hwndClient) {
    SWP swpClient{};
    WinQueryWindowPos(hwndClient, &swpClient);
    LayOutControls(hwndClient, MPFROM2SHORT(swpClient.cx, swpClient.cy));
}

// Lockups started elsewhere are not seen.
void WatchLockups(HWND, BOOL) {}

PCSZ DesktopTitle(const AppState* pAppState) { return pAppState->szDesktopNameV1; }

// Dialogs are placed a sizing border further left and lower by half of two
// sizing borders, a menu bar and a title bar.
void CenterWindow(HWND hwnd, HWND hwndOther) {
    SWP swp{};
    SWP swpOther{};
    WinQueryWindowPos(hwnd, &swp);
    WinQueryWindowPos(hwndOther, &swpOther);
    const LONG x = (swpOther.cx - swp.cx) / 2 - WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    const LONG y = (swpOther.cy - swp.cy - 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER) -
                    WinQuerySysValue(HWND_DESKTOP, SV_CYMENU) - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR)) /
                   2;
    WinSetWindowPos(hwnd, NULLHANDLE, x, y, swp.cx, swp.cy, SWP_MOVE);
}
