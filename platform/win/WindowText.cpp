// Window text goes through WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS, so a
// control or a frame can keep its text where it likes; WinDefWindowProc
// keeps it in the window record.
#include <cstring>

#include "Handles.h"
#include "MessageQueue.h"

using namespace pm::win;

PMAPI BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT | WPM_CCHTEXT;
    wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
    wp.cchText = ULONG(std::strlen(wp.pszText));
    return Send(w, WM_SETWINDOWPARAMS, MPFROMP(&wp), nullptr) ? TRUE : FALSE;
}

PMAPI LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
    Window* w = Check(hwnd);
    if (!w) return 0;
    if (!pchBuffer || cchBufferMax <= 0) return 0;
    pchBuffer[0] = 0;
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = ULONG(cchBufferMax);
    wp.pszText = pchBuffer;
    Send(w, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), nullptr);
    pchBuffer[cchBufferMax - 1] = 0;
    return LONG(std::strlen(pchBuffer));
}

PMAPI LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
    Window* w = Check(hwnd);
    if (!w) return 0;
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    Send(w, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), nullptr);
    return LONG(wp.cchText);
}
