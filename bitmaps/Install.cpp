// Installing the selected bitmap: unpack it if it is an archive, copy it onto
// the target file, tell the desktop to take the target anew, then shuffle and
// log as the options say.
#include <cstdio>
#include <cstring>

#include "tamrind.h"

namespace {

PCSZ const kSetupPrefix = "OBJECTID=<WP_DESKTOP>;BACKGROUND=";

void ShowSelectError(HWND hwndClient, PCSZ pszText, ULONG idWindow) {
    WinMessageBox(HWND_DESKTOP, hwndClient, pszText, "Select Bitmap - Error", idWindow,
                  MB_OK | MB_ICONEXCLAMATION | MB_HELP);
}

// The target is the program's own file. A copy keeps its source's
// attributes, so a picture from a read-only medium would leave the target
// read-only, and every later copy onto it would be refused.
void KeepTargetWritable(PCSZ pszTarget) {
    FILESTATUS3 fs3{};
    if (DosQueryPathInfo(pszTarget, FIL_STANDARD, &fs3, sizeof fs3) != NO_ERROR || !(fs3.attrFile & FILE_READONLY))
        return;
    FILESTATUS3 attrOnly{};  // all dates zero: the times stay as they are
    attrOnly.attrFile = fs3.attrFile & ~FILE_READONLY;
    DosSetPathInfo(pszTarget, FIL_STANDARD, &attrOnly, sizeof attrOnly, 0);
}

void ApplyShuffle(HWND hwndClient, LONG lItem) {
    const HWND hwndList = WinWindowFromID(hwndClient, ID_LISTBOX);
    const LONG cItems = (LONG)LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    if (cItems > 1)
        WinSendMsg(hwndList, LM_DELETEITEM, MPFROMLBINDEX(lItem), MPVOID);
    else
        WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDM_REFRESH), MPFROMSHORT(1));
}

// Appends "<path> selected at H:MM on YYYY/MM/DD" and CR LF to TAMRIND.LOG in
// the current directory. A log that cannot be written is passed over silently.
void AppendLogLine(PCSZ pszPath) {
    DATETIME dt{};
    DosGetDateTime(&dt);
    CHAR szLine[CCHSELECTEDPATH + 64];
    const int cch = std::snprintf(szLine, sizeof szLine, "%s selected at %i:%02i on %i/%02i/%02i\r\n", pszPath,
                                  (int)dt.hours, (int)dt.minutes, (int)dt.year, (int)dt.month, (int)dt.day);
    if (cch <= 0 || (size_t)cch >= sizeof szLine) return;

    HFILE hf = NULLHANDLE;
    ULONG ulAction = 0;
    if (DosOpen("TAMRIND.LOG", &hf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, nullptr) != NO_ERROR)
        return;
    ULONG ulPos = 0;
    DosSetFilePtr(hf, 0, FILE_END, &ulPos);
    ULONG cbWritten = 0;
    DosWrite(hf, szLine, (ULONG)cch, &cbWritten);
    DosResetBuffer(hf);
    DosClose(hf);
}

BOOL InstallSelected(HWND hwndClient) {
    AppState* pAppState = (AppState*)WinQueryWindowPtr(hwndClient, QWL_USER);
    CHAR szPath[CCHSELECTEDPATH];
    LONG lItem = LIT_NONE;
    if (!QuerySelectedBitmapPath(hwndClient, szPath, sizeof szPath, &lItem)) return FALSE;

    UnpackedBitmap unpacked{};
    const BOOL fUnpacked = UnpackBitmap(hwndClient, pAppState->idDecompressor, szPath, sizeof szPath, &unpacked);
    if (kBuild.fFailedUnpackingEnds && !fUnpacked && unpacked.fFailed) return FALSE;

    const APIRET rc = DosCopy(szPath, pAppState->szTarget, DCPY_EXISTING);
    if (rc != NO_ERROR) {
        CHAR szText[2 * CCHSELECTEDPATH + 64];
        std::snprintf(szText, sizeof szText, "Error RC %ld copying %s to %s", (long)rc, szPath, pAppState->szTarget);
        ShowSelectError(hwndClient, szText, IDMB_COPY_ERROR);
        if (fUnpacked) RemoveUnpackedBitmap(&unpacked);
        return FALSE;
    }
    KeepTargetWritable(pAppState->szTarget);
    if (fUnpacked) RemoveUnpackedBitmap(&unpacked);

    if (kBuild.fOnlyOnLockup && (pAppState->flOptions & OPT_ONLY_ON_LOCKUP)) return TRUE;

    CHAR szSetup[CCHMAXPATH_TAMRIND + 40];
    std::snprintf(szSetup, sizeof szSetup, "%s%s", kSetupPrefix, pAppState->szTarget);
    if (WinCreateObject("WPDesktop", DesktopTitle(pAppState), szSetup, pAppState->szWorkplace, CO_UPDATEIFEXISTS) ==
        NULLHANDLE) {
        ShowSelectError(hwndClient, "Error setting new bitmap", IDMB_DESKTOP_ERROR);
        return TRUE;
    }

    if (pAppState->flOptions & OPT_SHUFFLE) ApplyShuffle(hwndClient, lItem);
    if (pAppState->flOptions & OPT_LOG) AppendLogLine(szPath);
    return TRUE;
}

}  // namespace

// The unpacking, the copy and the desktop's update run under the wait
// pointer.
BOOL InstallSelectedBitmap(HWND hwndClient) {
    const HPOINTER hptrOld = ShowWaitPointer();
    const BOOL fInstalled = InstallSelected(hwndClient);
    RestorePointer(hptrOld);
    return fInstalled;
}
