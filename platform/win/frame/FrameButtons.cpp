// The system menu button (FID_SYSMENU) and the minimize/maximize buttons
// (FID_MINMAX) of a frame, and the system menu. A double click on the
// system menu button closes the frame; the buttons send the frame
// WM_SYSCOMMAND. The 3D edge they and the title bar are drawn with is here too.
#include "pmgpi.h"
#include "../SystemClasses.h"
#include "Frame.h"
#include "../menu/MenuState.h"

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

// A box from (x0, y0) to (x1, y1) inclusive in the window text colour:
// outlined, filled with it, or outlined over lFill.
enum class Box { Outline, Solid, OverFill };

void DrawBox(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, Box how, LONG lFill = SYSCLR_BUTTONMIDDLE) {
    if (how == Box::OverFill) {
        RECTL rcl{x0, y0, x1 + 1, y1 + 1};
        WinFillRect(hps, &rcl, lFill);
    }
    POINTL p{x0, y0};
    GpiSetColor(hps, SYSCLR_WINDOWTEXT);
    GpiMove(hps, &p);
    p = POINTL{x1, y1};
    GpiBox(hps, how == Box::Solid ? DRO_OUTLINEFILL : DRO_OUTLINE, &p, 0, 0);
}

// The glyphs of the min/max buttons: a small box for minimize, a large one
// for maximize, and for restore a small window in front of a large one.
void Glyph(HPS hps, USHORT cmd, const RECTL& r) {
    const LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    const LONG xm = r.xLeft + cx / 2, ym = r.yBottom + cy / 2;
    switch (cmd) {
    case SC_MINIMIZE: DrawBox(hps, xm - 2, ym - 2, xm + 1, ym + 1, Box::Outline); break;
    case SC_MAXIMIZE: DrawBox(hps, r.xLeft + 4, r.yBottom + 4, r.xRight - 5, r.yTop - 5, Box::Outline); break;
    case SC_RESTORE:
        DrawBox(hps, xm - 2, ym - 2, r.xRight - 5, r.yTop - 5, Box::Outline);
        DrawBox(hps, r.xLeft + 4, r.yBottom + 4, xm + 1, ym + 1, Box::OverFill);
        break;
    default: break;
    }
}

// The system menu glyph of a frame without an icon: a hollow triangle
// pointing down over a bar, etched into the button's face (white where light
// falls, grey in the shade), rows top first.
// clang-format off
const char* const kSysMenuGlyph[] = {
    "WWWWWWWWW.",
    "W.......GG",
    ".W.....GG.",
    "..W...GG..",
    "...W.GG...",
    "....WG....",
    "..........",
    "..........",
    "WWWWWWWWWG",
    "WGGGGGGGGG",
};
// clang-format on
constexpr LONG kGlyphSize = 10;

void DrawSysMenuGlyph(HPS hps, const RECTL& r) {
    const LONG x0 = r.xLeft + (r.xRight - r.xLeft - kGlyphSize) / 2;
    const LONG yTop = r.yTop - 1 - (r.yTop - r.yBottom - kGlyphSize) / 2;
    for (LONG row = 0; row < kGlyphSize; ++row)
        for (LONG col = 0; col < kGlyphSize; ++col) {
            const char c = kSysMenuGlyph[row][col];
            if (c == '.') continue;
            POINTL p{x0 + col, yTop - row};
            GpiSetPel(hps, &p, c == 'W' ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK);
        }
}

// The system menu button shows the frame's icon at half size, as a mini
// icon; a frame without an icon shows the system menu glyph on the face.
void PaintSysMenu(HPS hps, HWND hwnd, const RECTL& r) {
    const frame::FrameData* fd = frame::DataOf(WinQueryWindow(hwnd, QW_PARENT));
    if (fd && fd->hptrIcon) {
        const LONG cxIcon = WinQuerySysValue(HWND_DESKTOP, SV_CXICON) / 2;
        const LONG cyIcon = WinQuerySysValue(HWND_DESKTOP, SV_CYICON) / 2;
        WinDrawPointer(hps, r.xLeft + (r.xRight - r.xLeft - cxIcon) / 2, r.yBottom + (r.yTop - r.yBottom - cyIcon) / 2,
                       fd->hptrIcon, DP_MINI);
        return;
    }
    DrawSysMenuGlyph(hps, r);
}

void Paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return;
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, SYSCLR_BUTTONMIDDLE);
    if (WinQueryWindowUShort(hwnd, QWS_ID) == FID_SYSMENU) {
        PaintSysMenu(hps, hwnd, r);
    } else {
        const frame::FrameData* fd = frame::DataOf(WinQueryWindow(hwnd, QW_PARENT));
        Button b[2];
        const int n = Buttons(hwnd, b);
        for (int i = 0; i < n; ++i) {
            const bool pressed = fd && fd->fHeldInside && fd->cmdHeld == b[i].cmd;
            frame::Draw3DEdge(hps, b[i].rcl, pressed);
            RECTL rclGlyph = b[i].rcl;
            if (pressed) {  // the glyph moves down and right with the face
                ++rclGlyph.xLeft;
                ++rclGlyph.xRight;
                --rclGlyph.yBottom;
                --rclGlyph.yTop;
            }
            Glyph(hps, b[i].cmd, rclGlyph);
        }
    }
    WinEndPaint(hps);
}

void Command(HWND hwnd, USHORT cmd) {
    WinPostMsg(WinQueryWindow(hwnd, QW_PARENT), WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

struct SysItem {
    USHORT cmd;  // 0 for a separator
    PCSZ pszText;
};
const SysItem kSysItems[] = {
    {SC_RESTORE, "~Restore\tAlt+F5"},
    {SC_MOVE, "~Move\tAlt+F7"},
    {SC_SIZE, "~Size\tAlt+F8"},
    {SC_MINIMIZE, "Mi~nimize\tAlt+F9"},
    {SC_MAXIMIZE, "Ma~ximize\tAlt+F10"},
    {0, ""},
    {SC_CLOSE, "~Close\tAlt+F4"},
    {0, ""},
    {SC_TASKMANAGER, "~Window list\tCtrl+Esc"},
    {0, nullptr},
};

// The system menu is made once per frame, owned by it, and destroyed with
// it; while it is up it is a child of the desktop.
HWND SystemMenuOf(HWND hwndButton) {
    const HWND hwndFrame = WinQueryWindow(hwndButton, QW_PARENT);
    frame::FrameData* fd = frame::DataOf(hwndFrame);
    if (!fd) return NULLHANDLE;
    if (fd->hwndSysMenu && WinIsWindow(NULLHANDLE, fd->hwndSysMenu)) return fd->hwndSysMenu;
    const HWND hwndMenu = WinCreateWindow(hwndButton, WC_MENU, nullptr, 0, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_SYSMENU,
                                          nullptr, nullptr);
    for (const SysItem* item = kSysItems; item->pszText; ++item) {
        MENUITEM mi{};
        mi.iPosition = MIT_END;
        mi.afStyle = item->cmd ? USHORT(MIS_TEXT | MIS_SYSCOMMAND) : USHORT(MIS_SEPARATOR);
        mi.id = item->cmd;
        WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(item->pszText));
    }
    fd->hwndSysMenu = hwndMenu;
    return hwndMenu;
}

}  // namespace

namespace frame {

bool SystemCommandEnabled(HWND hwndFrame, USHORT cmd) {
    const ULONG style = WinQueryWindowULong(hwndFrame, QWL_STYLE);
    const FrameData* fd = DataOf(hwndFrame);
    const ULONG fcf = fd ? fd->flCreateFlags : 0;
    const bool minimized = style & WS_MINIMIZED, maximized = style & WS_MAXIMIZED;
    switch (cmd) {
    case SC_RESTORE: return minimized || maximized;
    case SC_MOVE: return !minimized && !maximized;
    case SC_SIZE: return !minimized && !maximized && (style & FS_SIZEBORDER);
    case SC_MINIMIZE: return !minimized && (fcf & FCF_MINBUTTON);
    case SC_MAXIMIZE: return !maximized && (fcf & FCF_MAXBUTTON);
    default: return true;
    }
}

// The system menu drops down from below its button (kept on the screen),
// its items enabled for the frame's state; from the keyboard its first
// enabled item is highlighted.
void ShowSystemMenu(HWND hwndFrame, bool fKeyboard, bool fButtonDown) {
    const HWND hwnd = WinWindowFromID(hwndFrame, FID_SYSMENU);
    if (!hwnd) return;
    const HWND hwndMenu = SystemMenuOf(hwnd);
    if (!hwndMenu) return;
    USHORT idFirst = 0;
    for (const SysItem* item = kSysItems; item->pszText; ++item) {
        if (!item->cmd) continue;
        const bool enabled = SystemCommandEnabled(hwndFrame, item->cmd);
        if (enabled && !idFirst) idFirst = item->cmd;
        WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(item->cmd, FALSE),
                   MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
    }
    // Laid out once so that its height is known before it is placed.
    ULONG fs = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;
    if (fKeyboard && idFirst) fs |= PU_SELECTITEM;
    if (fButtonDown) fs |= PU_MOUSEBUTTON1DOWN;
    const LONG cyMenu = menu::LayoutMenu(hwndMenu).cy;
    WinPopupMenu(hwnd, hwndFrame, hwndMenu, 0, -cyMenu, fKeyboard ? idFirst : 0, fs);
}

void Draw3DEdge(HPS hps, const RECTL& rcl, bool sunken) {
    const LONG light = sunken ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT;
    const LONG dark = sunken ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK;
    POINTL p{rcl.xLeft, rcl.yBottom};
    GpiSetColor(hps, light);
    GpiMove(hps, &p);
    p = POINTL{rcl.xLeft, rcl.yTop - 1};
    GpiLine(hps, &p);
    p = POINTL{rcl.xRight - 1, rcl.yTop - 1};
    GpiLine(hps, &p);
    GpiSetColor(hps, dark);
    p = POINTL{rcl.xRight - 1, rcl.yBottom};
    GpiLine(hps, &p);
    p = POINTL{rcl.xLeft + 1, rcl.yBottom};
    GpiLine(hps, &p);
}

}  // namespace frame

namespace {

// The min/max button under a point of the control, or 0.
USHORT ButtonAt(HWND hwnd, MPARAM mp1) {
    const POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    Button b[2];
    const int n = Buttons(hwnd, b);
    for (int i = 0; i < n; ++i)
        if (p.x >= b[i].rcl.xLeft && p.x < b[i].rcl.xRight && p.y >= b[i].rcl.yBottom && p.y < b[i].rcl.yTop)
            return b[i].cmd;
    return 0;
}

// A min/max button shows pressed while button 1 holds it and the pointer is
// over it; it acts when the button is released over it.
MRESULT HoldButton(HWND hwnd, ULONG msg, MPARAM mp1) {
    frame::FrameData* fd = frame::DataOf(WinQueryWindow(hwnd, QW_PARENT));
    if (!fd) return MRFROMLONG(TRUE);
    const USHORT at = ButtonAt(hwnd, mp1);
    const bool wasInside = fd->fHeldInside;
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        if (!at) return MRFROMLONG(TRUE);
        fd->cmdHeld = at;
        fd->fHeldInside = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
        break;
    case WM_MOUSEMOVE:
        if (!fd->cmdHeld) return WinDefWindowProc(hwnd, msg, mp1, nullptr);
        fd->fHeldInside = at == fd->cmdHeld;
        break;
    case WM_BUTTON1UP: {
        if (!fd->cmdHeld) return MRFROMLONG(TRUE);
        const USHORT cmd = fd->cmdHeld;
        fd->cmdHeld = 0;
        fd->fHeldInside = false;
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        if (at == cmd) Command(hwnd, cmd);
        return MRFROMLONG(TRUE);
    }
    default: break;
    }
    if (fd->fHeldInside != wasInside || msg != WM_MOUSEMOVE) WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT EXPENTRY FrameButtonsWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const bool sysmenu = WinQueryWindowUShort(hwnd, QWS_ID) == FID_SYSMENU;
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_BUTTON1DOWN:
        // The system menu opens on the press and follows the held button:
        // releasing it on an item chooses the item.
        if (sysmenu) {
            frame::ShowSystemMenu(WinQueryWindow(hwnd, QW_PARENT), false, true);
            return MRFROMLONG(TRUE);
        }
        return HoldButton(hwnd, msg, mp1);
    case WM_BUTTON1DBLCLK:
        if (sysmenu) {
            Command(hwnd, SC_CLOSE);
            return MRFROMLONG(TRUE);
        }
        return HoldButton(hwnd, msg, mp1);
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
        if (!sysmenu) return HoldButton(hwnd, msg, mp1);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
