// The program's entry: start-up, the message loop and shutdown, in order;
// the help instance; and PlaceWindow, which shows a frame where it was saved
// or centred on the screen.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tamrind.h"

// The block must come zeroed and from the malloc family: ShowPopupMenu tests hwndPopupMenu before
// it has loaded a menu, and TamrindMain releases the record with std::free.
void* (*pfnAllocAppState)(size_t cb) = [](size_t cb) { return std::calloc(1, cb); };

namespace {

// Only the first argument counts: upper-cased, it must be exactly "/R".
BOOL RestoreFlagFromArgs(int argc, char** argv) {
    if (argc < 2 || !argv[1]) return FALSE;
    // Upper-cases the argument in place, so "/r" matches while "/restore" becomes "/RESTORE" and
    // does not. The cast keeps bytes above 127 from reaching toupper as negative values, which it
    // does not accept.
    for (char* pch = argv[1]; *pch; ++pch) *pch = (char)std::toupper((unsigned char)*pch);
    return std::strcmp(argv[1], "/R") == 0;
}

// The dialog is modal, so start-up waits here until it closes, and the local whose address it
// receives outlives it. ProductInfoDlgProc takes that value as its timer interval in milliseconds;
// a missing or zero setting skips the logo.
void ShowLogo() {
    ULONG ulLogoTime = (ULONG)PrfQueryProfileInt(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", 0);
    if (ulLogoTime == 0) return;
    if (WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ProductInfoDlgProc, NULLHANDLE, IDD_PRODUCTINFO, &ulLogoTime) ==
        DID_ERROR)
        ReportPMError("Main", "WinDlgBox");
}

}  // namespace

// Failure is not fatal: TamrindMain ignores the result, and hwndHelp is left null, which the help
// commands, MainCreate and the shutdown each test before using it.
BOOL InitHelp(AppState* pAppState) {
    HELPINIT hini{};
    hini.cb = sizeof hini;
    hini.ulReturnCode = 0;
    hini.pszTutorialName = nullptr;
    hini.phtHelpTable = (PHELPTABLE)MAKEINTRESOURCE(ID_HELPTABLE);
    hini.hmodHelpTableModule = NULLHANDLE;
    hini.hmodAccelActionBarModule = NULLHANDLE;
    hini.idAccelTable = 0;
    hini.idActionBar = 0;
    hini.pszHelpWindowTitle = (PSZ) "Tamrind - Help";
    hini.fShowPanelId = 0;
    hini.pszHelpLibraryName = (PSZ) "TAMRIND.HLP";

    pAppState->hwndHelp = WinCreateHelpInstance(NULLHANDLE, &hini);
    if (!pAppState->hwndHelp) {
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Help Not Available", "Help Creation Error", 0,
                      MB_OK | MB_ICONHAND | MB_MOVEABLE);
        return FALSE;
    }
    // A handle can come back together with an error code. The instance is then destroyed and the
    // handle cleared, so that shutdown does not destroy it a second time.
    if (hini.ulReturnCode != 0) {
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Help Terminated Due to Error", "Help Creation Error", 1,
                      MB_OK | MB_ICONHAND | MB_MOVEABLE);
        WinDestroyHelpInstance(pAppState->hwndHelp);
        pAppState->hwndHelp = NULLHANDLE;
        return FALSE;
    }
    return TRUE;
}

BOOL PlaceWindow(HWND hwndFrame, PCSZ pszKey, BOOL fRestore) {
    SWP swpScreen{};
    WinQueryWindowPos(HWND_DESKTOP, &swpScreen);
    // Shown beyond the top right corner first, so restoring a saved position
    // does not flash the window at its shell position.
    WinSetWindowPos(hwndFrame, HWND_BOTTOM, swpScreen.cx, swpScreen.cy, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW);
    if (!WinRestoreWindowPos("Tamrind:SavePos", pszKey, hwndFrame)) {
        SWP swpFrame{};
        WinQueryWindowPos(hwndFrame, &swpFrame);
        // Half the leftover space goes on each side: a 640 by 480 frame on a 1024 by 768 screen
        // lands at 192, 144. A frame larger than the screen gets negative coordinates and
        // overhangs equally.
        WinSetWindowPos(hwndFrame, HWND_TOP, (swpScreen.cx - swpFrame.cx) / 2, (swpScreen.cy - swpFrame.cy) / 2, 0, 0,
                        SWP_MOVE | SWP_ZORDER);
    }
    WinShowWindow(hwndFrame, TRUE);
    WinSetFocus(HWND_DESKTOP, hwndFrame);
    if (fRestore) {
        SWP swpFrame{};
        WinQueryWindowPos(hwndFrame, &swpFrame);
        if (!(swpFrame.fl & SWP_RESTORE)) WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
    }
    return TRUE;
}

int TamrindMain(int argc, char** argv) {
    // A switch for the running program is carried out before anything of a
    // new instance starts.
    BOOL fRemote = FALSE;
    const int rcRemote = RunRemoteSwitch(argc, argv, &fRemote);
    if (fRemote) return rcRemote;

    const BOOL fRestore = RestoreFlagFromArgs(argc, argv);
    AcceptRemoteSwitches();

    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 30);
    if (!hmq) {
        WinTerminate(hab);
        return 0;
    }
    WinRegisterClass(hab, "Tamrind Main", MainWndProc, 0, 4);
    WinRegisterClass(hab, "Tamrind Settings", SettingsWndProc, 0, 4);

    AppState* pAppState = (AppState*)pfnAllocAppState(sizeof(AppState));
    if (!pAppState) {
        // Nothing to run on: end cleanly.
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return 0;
    }

    // Must precede the frame's creation, because MainCreate associates the help instance with the
    // frame.
    InitHelp(pAppState);
    ShowLogo();

    ULONG flCreate =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_ICON;
    HWND hwndClient = NULLHANDLE;
    const HWND hwndFrame = CreateMainFrame(pAppState, &flCreate, &hwndClient);
    if (!hwndFrame) {
        ReportPMError("main", "WinCreateStdWindow");
        if (pAppState->hwndHelp) WinDestroyHelpInstance(pAppState->hwndHelp);
    } else {
        PlaceWindow(hwndFrame, "Main Window", fRestore);
        WatchLockups(hwndClient, TRUE);
        QMSG qmsg{};
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
        WatchLockups(hwndClient, FALSE);
        // Saving comes before the close because it writes through hini. It may also open a profile
        // that failed to open at start-up, so hini is tested only afterwards.
        if (!SaveUserProfile(pAppState)) ReportPMError("main", "PrfWriteProfileData");
        if (pAppState->hini) PrfCloseProfile(pAppState->hini);
        if (pAppState->hwndHelp) WinDestroyHelpInstance(pAppState->hwndHelp);
        WinDestroyWindow(hwndFrame);
    }
    WinDestroyMsgQueue(hmq);
    // Freed only after the frame is destroyed, since the window procedures reach this record
    // through StateOf, and ListBoxSubclassProc does so for every message.
    std::free(pAppState);
    WinTerminate(hab);
    return 0;
}
