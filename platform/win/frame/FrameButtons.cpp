// The system menu button (FID_SYSMENU) and the minimize/maximize buttons
// (FID_MINMAX) of a frame. A double click on the system menu button closes
// the frame; the buttons send the frame WM_SYSCOMMAND.
#include "pmgpi.h"
#include "win/SystemClasses.h"
#include "win/frame/Frame.h"

namespace pm::win {
namespace {

struct Button {
    USHORT cmd;
    RECTL rcl;
};

// The buttons of the min/max control, left to right.
int Buttons(HWND hwnd, Button out[2]) {
    const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    frame::FrameData* fd = frame::DataOf(frame);
    const ULONG fcf = fd ? fd->flCreateFlags : FCF_MINMAX;
    const ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    const LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    int n = 0;
    if (fcf & FCF_MINBUTTON) out[n++].cmd = (style & WS_MINIMIZED) ? SC_RESTORE : SC_MINIMIZE;
    if (fcf & FCF_MAXBUTTON) out[n++].cmd = (style & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE;
    for (int i = 0; i < n; ++i) out[i].rcl = RECTL{r.xLeft + i * w, r.yBottom, r.xLeft + (i + 1) * w, r.yTop};
    return n;
}

void Glyph(HPS hps, USHORT cmd, const RECTL& r) {
    const LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    RECTL g;
    switch (cmd) {
    case SC_MINIMIZE: g = RECTL{r.xLeft + cx / 2 - 2, r.yBottom + cy / 2 - 2, r.xLeft + cx / 2 + 2, r.yBottom + cy / 2 + 2}; break;
    case SC_MAXIMIZE: g = RECTL{r.xLeft + 4, r.yBottom + 4, r.xRight - 4, r.yTop - 4}; break;
    case SC_RESTORE: g = RECTL{r.xLeft + 6, r.yBottom + 6, r.xRight - 6, r.yTop - 6}; break;
    default: g = RECTL{r.xLeft + 4, r.yBottom + cy / 2 - 1, r.xRight - 4, r.yBottom + cy / 2 + 2}; break;  // the system menu bar
    }
    POINTL p{g.xLeft, g.yBottom};
    GpiSetColor(hps, SYSCLR_WINDOWTEXT);
    GpiMove(hps, &p);
    p = POINTL{g.xRight - 1, g.yTop - 1};
    GpiBox(hps, cmd == SC_SYSMENU ? DRO_OUTLINEFILL : DRO_OUTLINE, &p, 0, 0);
}

void Paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return;
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, SYSCLR_BUTTONMIDDLE);
    if (WinQueryWindowUShort(hwnd, QWS_ID) == FID_SYSMENU) {
        frame::Draw3DEdge(hps, r, false);
        Glyph(hps, SC_SYSMENU, r);
    } else {
        Button b[2];
        const int n = Buttons(hwnd, b);
        for (int i = 0; i < n; ++i) {
            frame::Draw3DEdge(hps, b[i].rcl, false);
            Glyph(hps, b[i].cmd, b[i].rcl);
        }
    }
    WinEndPaint(hps);
}

void Command(HWND hwnd, USHORT cmd) {
    WinPostMsg(WinQueryWindow(hwnd, QW_PARENT), WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

// The system menu: the frame's own commands, chosen as WM_SYSCOMMAND. It is
// made once per frame and kept as a child of the button.
void ShowSystemMenu(HWND hwnd) {
    struct Item {
        USHORT cmd;
        PCSZ pszText;
    };
    static const Item aItems[] = {
        {SC_RESTORE, "~Restore"},   {SC_MOVE, "~Move"},    {SC_SIZE, "~Size"},
        {SC_MINIMIZE, "Mi~nimize"}, {SC_MAXIMIZE, "Ma~ximize"}, {0, nullptr},
        {SC_CLOSE, "~Close\tAlt+F4"},
    };
    const HWND hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
    HWND hwndMenu = WinWindowFromID(hwnd, FID_MENU);
    if (!hwndMenu) {
        hwndMenu = WinCreateWindow(hwnd, WC_MENU, nullptr, 0, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_MENU, nullptr,
                                   nullptr);
        for (const Item& item : aItems) {
            MENUITEM mi{};
            mi.iPosition = MIT_END;
            mi.afStyle = item.pszText ? USHORT(MIS_TEXT | MIS_SYSCOMMAND) : USHORT(MIS_SEPARATOR);
            mi.id = item.cmd;
            WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(item.pszText));
        }
    }
    // Opens at the button, kept on the screen.
    WinPopupMenu(hwnd, hwndFrame, hwndMenu, 0, 0, SC_CLOSE, PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

}  // namespace

MRESULT EXPENTRY FrameButtonsWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const bool sysmenu = WinQueryWindowUShort(hwnd, QWS_ID) == FID_SYSMENU;
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_BUTTON1DOWN: return MRFROMLONG(TRUE);
    case WM_BUTTON1CLICK:
        if (sysmenu) {
            ShowSystemMenu(hwnd);
        } else {
            const POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
            Button b[2];
            const int n = Buttons(hwnd, b);
            for (int i = 0; i < n; ++i)
                if (p.x >= b[i].rcl.xLeft && p.x < b[i].rcl.xRight) Command(hwnd, b[i].cmd);
        }
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        if (sysmenu) Command(hwnd, SC_CLOSE);
        return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
