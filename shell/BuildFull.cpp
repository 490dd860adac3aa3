// What the full build does its own way: lockups reported by the hook
// library, the desktop title from the desktop lookup, clients set up on
// WM_CREATE from their creation data, and the two settings only this build
// offers. BuildStandalone.cpp is its counterpart.
#include <cstdio>

#include "tamhook.h"
#include "tamrind.h"

namespace {

void CmdLockup(HWND, MPARAM) { WinLockupSystem(NULLHANDLE); }

// The hook library's notice: the system is being locked, by whatever means.
void CmdLockupNotice(HWND hwnd, MPARAM) {
    if (StateOf(hwnd)->flOptions & OPT_RANDOM_AT_LOCKUP) SelectRandomBitmap(hwnd);
}

const Command aBuildCommands[] = {
    {IDM_LOCKUP, CmdLockup},
    {IDM_LOCKUP_NOTICE, CmdLockupNotice},
    {0, nullptr},
};

}  // namespace

const BuildDifferences kBuild = {
    .msgSetUpClient = WM_CREATE,
    .paCommands = aBuildCommands,
    .pDesktopName = nullptr,  // the typed title is carried unread and unchanged
    .fOnlyOnLockup = TRUE,
    .fAutoDecompress = TRUE,
    .fFailedUnpackingEnds = FALSE,  // the selected file is installed as it is
    .idOptionsDefault = ID_OPTIONS_DEFAULT,
    .idLastDecompressor = ID_DECOMP_AUTO,
    .idCompressDefault = ID_COMPRESS_DEFAULT,
};

AppState* SetUpState(HWND, MPARAM mp1) { return (AppState*)PVOIDFROMMP(mp1); }

// The frame first, then its client with the state as creation data.
HWND CreateMainFrame(AppState* pAppState, ULONG* pflCreate, HWND* phwndClient) {
    const HWND hwndFrame =
        WinCreateStdWindow(HWND_DESKTOP, FS_BORDER, pflCreate, nullptr, "Tamrind", 0, NULLHANDLE, ID_MAINWND, nullptr);
    if (!hwndFrame) return NULLHANDLE;
    *phwndClient = WinCreateWindow(hwndFrame, "Tamrind Main", nullptr, 0, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_CLIENT,
                                   pAppState, nullptr);
    return hwndFrame;
}

void SetUpDesktopTitle(HWND hwndClient, AppState* pAppState) {
    if (QueryDesktopTitle(pAppState)) return;
    WinMessageBox(HWND_DESKTOP, hwndClient, "Unable to locate Desktop, using default", "DeskTop Name - Error",
                  IDMB_DESKTOP_NAME, MB_OK | MB_ICONEXCLAMATION | MB_HELP);
    std::snprintf(pAppState->szDesktopTitle, sizeof pAppState->szDesktopTitle, "%s", "OS/2 2.0 Desktop");
}

// The frame has its title from its creation.
void TitleMainFrame(HWND) {}

// The client is set up inside its creation, before the frame sizes it: the
// WM_SIZE that follows places the controls.
void PlaceNewControls(HWND) {}

void WatchLockups(HWND hwndClient, BOOL fWatch) { WPSHook(hwndClient, fWatch); }

PCSZ DesktopTitle(const AppState* pAppState) { return pAppState->szDesktopTitle; }

void CenterWindow(HWND hwnd, HWND hwndOther) {
    SWP swp{};
    SWP swpOther{};
    WinQueryWindowPos(hwnd, &swp);
    WinQueryWindowPos(hwndOther, &swpOther);
    WinSetWindowPos(hwnd, NULLHANDLE, (swpOther.cx - swp.cx) / 2, (swpOther.cy - swp.cy) / 2, 0, 0, SWP_MOVE);
}
