// Deleting the selected bitmap from the disk and from the list, after the
// user has confirmed it.
#include <cstdio>

#include "tamrind.h"

// Turns the selection into a full path, asks the user, erases the file and only then drops its
// row, so a cancel or a failed erase leaves the list as it was.
BOOL DeleteSelectedBitmap(HWND hwndClient) {
    CHAR szPath[CCHSELECTEDPATH];
    LONG lItem = LIT_NONE;
    if (!QuerySelectedBitmapPath(hwndClient, szPath, sizeof szPath, &lItem)) return FALSE;

    // The 96 extra bytes hold the question's 73 fixed characters, so even a path filling szPath is
    // shown whole.
    CHAR szText[CCHSELECTEDPATH + 96];
    std::snprintf(szText, sizeof szText, "%s\n\n%s %s", szPath, "Select 'OK' to to delete this item,",
                  "or 'Cancel' to cancel the operation");
    if (WinMessageBox(HWND_DESKTOP, hwndClient, szText, "Bitmap - Delete", IDMB_DELETE_CONFIRM,
                      MB_OKCANCEL | MB_ICONEXCLAMATION | MB_HELP) != MBID_OK)
        return FALSE;

    const APIRET rc = DosDelete(szPath);
    if (rc != NO_ERROR) {
        std::snprintf(szText, sizeof szText, "Error RC %ld erasing %s", (long)rc, szPath);
        WinMessageBox(HWND_DESKTOP, hwndClient, szText, "Delete Bitmap - Error", IDMB_DELETE_ERROR,
                      MB_OK | MB_ICONEXCLAMATION | MB_HELP);
        return FALSE;
    }
    // Removing by index spares rereading the directory; later rows move up, so after deleting 4
    // the old 5 is 4.
    WinSendMsg(WinWindowFromID(hwndClient, ID_LISTBOX), LM_DELETEITEM, MPFROMLBINDEX(lItem), MPVOID);
    return TRUE;
}
