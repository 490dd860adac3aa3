// The command table of the main window: every WM_COMMAND to the main client
// is dispatched here.
#include "tamrind.h"

namespace {

void CmdSettings(HWND hwnd, MPARAM) { OpenSettingsWindow(StateOf(hwnd)); }

void CmdRefresh(HWND hwnd, MPARAM mp2) {
    RefreshBitmapList(hwnd);
    // Only the refresh posted at creation is followed by the start-up choice.
    if (LONGFROMMP(mp2) == 0 && (StateOf(hwnd)->flOptions & OPT_RANDOM_AT_STARTUP)) SelectRandomBitmap(hwnd);
}

void CmdSelect(HWND hwnd, MPARAM) { InstallSelectedBitmap(hwnd); }

void CmdDelete(HWND hwnd, MPARAM) { DeleteSelectedBitmap(hwnd); }

void CmdRandom(HWND hwnd, MPARAM) { SelectRandomBitmap(hwnd); }

void CmdHelpGeneral(HWND hwnd, MPARAM) {
    if (StateOf(hwnd)->hwndHelp)
        WinSendMsg(StateOf(hwnd)->hwndHelp, HM_DISPLAY_HELP, MPFROMSHORT(ID_MAINWND), MPFROMSHORT(HM_RESOURCEID));
}

void CmdHelpUsing(HWND hwnd, MPARAM) {
    if (StateOf(hwnd)->hwndHelp) WinSendMsg(StateOf(hwnd)->hwndHelp, HM_DISPLAY_HELP, MPVOID, MPVOID);
}

void CmdProductInfo(HWND hwnd, MPARAM) {
    // A display time with all bits set: the dialog stays until dismissed.
    ULONG ulDisplayTime = 0xFFFFFFFFUL;
    if (WinDlgBox(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT), ProductInfoDlgProc, NULLHANDLE, IDD_PRODUCTINFO,
                  &ulDisplayTime) == DID_ERROR)
        ReportPMError("CommandMsg", "WinDlgBox");
}

// The commands both builds share; the lockup commands are each build's own
// (kBuild.paCommands).
const Command aCommands[] = {
    {IDM_SETTINGS, CmdSettings},
    {IDM_REFRESH, CmdRefresh},
    {IDM_SELECT, CmdSelect},
    {IDM_DELETE, CmdDelete},
    {IDM_RANDOM, CmdRandom},
    {IDM_HELP_GENERAL, CmdHelpGeneral},
    {IDM_HELP_USING, CmdHelpUsing},
    {IDM_PRODUCT_INFO, CmdProductInfo},
    {0, nullptr},
};

const Command* FindCommand(const Command* paCommands, USHORT idCommand) {
    for (const Command* pCommand = paCommands; pCommand->pfnCommand; ++pCommand)
        if (pCommand->idCommand == idCommand) return pCommand;
    return nullptr;
}

}  // namespace

BOOL MainCommand(HWND hwnd, USHORT idCommand, MPARAM mp2) {
    const Command* pCommand = FindCommand(aCommands, idCommand);
    if (!pCommand) pCommand = FindCommand(kBuild.paCommands, idCommand);
    if (pCommand) {
        pCommand->pfnCommand(hwnd, mp2);
        return TRUE;
    }
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Unknown command received", "Tamrind - Error", 0,
                  MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}
