// The help window's search: a small window owned by the help window with a
// field for the text to look for and the push buttons Search and Cancel.
// Search (or Enter in the field) shows the panels that hold the text in the
// help window and closes the search window; Cancel or Esc closes it.
#include <string>

#include "pmgpi.h"
#include "HelpManager.h"

namespace pm::help {

namespace {

// Runs a single search window, whose frame handle is kept in g_hwndSearch. OpenSearch closes an
// earlier window, builds the new one and stores the instance's handle in the client's window word.
// The client's window procedure turns button commands and keys into Search or Close, and Search
// passes the text to ShowSearchResults once the window is gone.
constexpr char kSearchClass[] = "HelpSearchClient";
constexpr USHORT kIdField = 1;
constexpr USHORT kIdSearch = 2;
constexpr USHORT kIdCancel = 3;
constexpr LONG kMargin = 8;

HWND g_hwndSearch = NULLHANDLE;

// Does nothing when no window is up. The global is cleared before the destroy, so a call that
// comes in during it finds nothing left to close.
void Close() {
    const HWND hwnd = g_hwndSearch;
    g_hwndSearch = NULLHANDLE;
    if (hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, hwnd)) WinDestroyWindow(hwnd);
}

// Text and instance are fetched before Close, because closing destroys the client and its field.
// An empty text just closes the window.
void Search(HWND hwndClient) {
    // Holds 127 bytes and the terminating zero; longer input is cut off.
    char szText[128] = "";
    WinQueryWindowText(WinWindowFromID(hwndClient, kIdField), sizeof szText, szText);
    HelpInstance* inst = InstanceFromHandle(HWND(uintptr_t(WinQueryWindowPtr(hwndClient, QWL_USER))));
    const std::string text = szText;
    Close();
    if (inst && !text.empty()) ShowSearchResults(inst, text);
}

MRESULT EXPENTRY SearchClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        // Replaces the update rectangle with the whole client area, so the fill always covers the
        // full background.
        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, SYSCLR_DIALOGBACKGROUND);
        WinEndPaint(hps);
        return MRFROMLONG(0);
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == kIdSearch)
            Search(hwnd);
        else if (SHORT1FROMMP(mp1) == kIdCancel)
            Close();
        return MRFROMLONG(0);
    case WM_CHAR: {
        const USHORT fs = CHARMSG_FS(mp1);
        // The virtual key field counts only when KC_VIRTUALKEY is set; otherwise 0 matches neither
        // key below.
        const USHORT vk = (fs & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
        // Acts on the press only, or the release of the same key would count a second time.
        if (fs & KC_KEYUP) break;
        if (vk == VK_NEWLINE || vk == VK_ENTER) {
            Search(hwnd);
            return MRFROMLONG(TRUE);
        }
        if (vk == VK_ESC) {
            Close();
            return MRFROMLONG(TRUE);
        }
        break;
    }
    case WM_CLOSE: Close(); return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Also checks that the window still exists, since the stored handle can outlive it.
HWND SearchWindow() {
    return g_hwndSearch != NULLHANDLE && WinIsWindow(NULLHANDLE, g_hwndSearch) ? g_hwndSearch : NULLHANDLE;
}

void OpenSearch(HelpInstance* inst, HWND hwndHelpFrame) {
    Close();
    // The extra window bytes hold the one pointer-sized value kept at QWL_USER.
    WinRegisterClass(WinQueryAnchorBlock(inst->hwnd), kSearchClass, SearchClientWndProc, 0, sizeof(void*));
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    HWND hwndClient = NULLHANDLE;
    const HWND hwndFrame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &fl, kSearchClass, "Search", 0, NULLHANDLE, 0, &hwndClient);
    if (hwndFrame == NULLHANDLE) return;
    g_hwndSearch = hwndFrame;
    WinSetOwner(hwndFrame, hwndHelpFrame);
    // Stores the handle, not the HelpInstance pointer. Search looks it up again, so an instance
    // that has gone in the meantime gives null instead of a dangling pointer.
    WinSetWindowPtr(hwndClient, QWL_USER, reinterpret_cast<PVOID>(uintptr_t(inst->hwnd)));
    HPS hps = WinGetPS(hwndClient);
    FONTMETRICS fm{};
    const bool fMetrics = GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    // Falls back to a 16 by 7 character cell when the font gives no usable metrics.
    const LONG cyLine = fMetrics && fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 16;
    const LONG cxChar = fMetrics && fm.lAveCharWidth > 0 ? fm.lAveCharWidth : 7;
    const LONG cxClient = 40 * cxChar, cyButton = cyLine + 8, cxButton = 12 * cxChar;
    // The origin is at the bottom left, so rows are laid out upwards from the buttons. With the
    // fallback cell, buttons are 24 high at y 8, the field is at 8 + 24 + 8 = 40 and the label at
    // 40 + 16 + 6 + 4 = 66.
    const LONG yField = kMargin + cyButton + kMargin;
    const LONG yLabel = yField + cyLine + 6 + kMargin / 2;
    WinCreateWindow(hwndClient, WC_STATIC, "Search for:", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, kMargin, yLabel,
                    cxClient - 2 * kMargin, cyLine, hwndClient, HWND_TOP, 0, nullptr, nullptr);
    // The client is parent and owner of the controls, so the buttons' WM_COMMAND messages arrive
    // in SearchClientWndProc.
    const HWND hwndField =
        WinCreateWindow(hwndClient, WC_ENTRYFIELD, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, kMargin, yField,
                        cxClient - 2 * kMargin, cyLine + 6, hwndClient, HWND_TOP, kIdField, nullptr, nullptr);
    WinCreateWindow(hwndClient, WC_BUTTON, "Search", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, kMargin,
                    kMargin, cxButton, cyButton, hwndClient, HWND_TOP, kIdSearch, nullptr, nullptr);
    WinCreateWindow(hwndClient, WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                    kMargin + cxButton + kMargin, kMargin, cxButton, cyButton, hwndClient, HWND_TOP, kIdCancel, nullptr,
                    nullptr);
    // Framed around the client, centred over the help window.
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    const LONG cx = cxClient + 2 * b,
               cy = yLabel + cyLine + kMargin + 2 * b + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    SWP swpHelp{};
    WinQueryWindowPos(hwndHelpFrame, &swpHelp);
    // Half the difference in size is added to the help window's corner: at x 100 and 640 wide, a
    // 288 wide box goes to 100 + 176 = 276. A smaller help window gives a negative offset, which
    // still centres the box.
    WinSetWindowPos(hwndFrame, HWND_TOP, swpHelp.x + (swpHelp.cx - cx) / 2, swpHelp.y + (swpHelp.cy - cy) / 2, cx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, hwndField);
}

}  // namespace pm::help
