// The title bar: the frame's title at its left, drawn in the active or
// inactive title colours; dragging it moves the frame, a double click maximizes or restores.
#include "pmgpi.h"
#include "../SystemClasses.h"
#include "Frame.h"

namespace pm::win {
namespace {

constexpr LONG kTextIndent = 10;  // from the bar's left edge to its text: 11 to the ink of most capitals

}  // namespace

MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    switch (msg) {
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        if (!hps) return nullptr;
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        // Active, the bar is sunken into the frame; inactive, it is flat grey
        // to its edges.
        const bool active = WinQueryActiveWindow(HWND_DESKTOP) == frame;
        const LONG clrBar = active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE;
        WinFillRect(hps, &r, clrBar);
        if (active) frame::Draw3DEdge(hps, r, true);
        char text[256];
        const LONG n = WinQueryWindowText(hwnd, sizeof(text), text);
        RECTL t{r.xLeft + kTextIndent, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
        WinDrawText(hps, n, text, &t, active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT, clrBar,
                    DT_LEFT | DT_VCENTER);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_BUTTON1DOWN:
        if (!(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED))
            WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: {
        const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
        const USHORT cmd = (style & (WS_MAXIMIZED | WS_MINIMIZED)) ? SC_RESTORE : SC_MAXIMIZE;
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return MRFROMLONG(TRUE);
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
