// WinCreateStdWindow: a frame with its controls and, when a class is given,
// its client. FCF_SHELLPOSITION lets the shell choose: about 60% of the
// screen, cascading down from the top left for each new frame.
#include "../SystemClasses.h"
#include "Frame.h"

namespace pm::win {
namespace {

int g_cascade = 0;

void ShellPosition(HWND frame) {
    const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    const LONG step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    const LONG cx = cxScreen * 6 / 10, cy = cyScreen * 6 / 10;
    const int slots = int((cyScreen - cy) / (step > 0 ? step : 1));
    const int n = slots > 0 ? g_cascade++ % slots : 0;
    const LONG x = step + n * step;
    const LONG y = cyScreen - cy - step - n * step;
    WinSetWindowPos(frame, NULLHANDLE, x, y < 0 ? 0 : y, cx, cy, SWP_MOVE | SWP_SIZE);
}

}  // namespace
}  // namespace pm::win

using namespace pm::win;

PMAPI HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                       PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                                       PHWND phwndClient) {
    if (phwndClient) *phwndClient = NULLHANDLE;
    FRAMECDATA fcd{USHORT(sizeof(FRAMECDATA)), pflCreateFlags ? *pflCreateFlags : 0, hmod, USHORT(idResources)};
    // Created hidden, shown once the client is there and the frame is placed.
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_TOP, idResources, &fcd, nullptr);
    if (!frame) return NULLHANDLE;
    HWND client = NULLHANDLE;
    if (pszClientClass && (uintptr_t(pszClientClass) > 0xFFFF ? *pszClientClass != 0 : true)) {
        client = WinCreateWindow(frame, pszClientClass, nullptr, styleClient | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                                 FID_CLIENT, nullptr, nullptr);
        if (!client) {
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
    }
    if (fcd.flCreateFlags & FCF_SHELLPOSITION) ShellPosition(frame);
    if (flStyle & WS_VISIBLE) WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    if (phwndClient) *phwndClient = client;
    return frame;
}
