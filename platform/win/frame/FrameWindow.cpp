// The frame window: borders, the frame controls (title bar, system menu,
// minimize/maximize buttons, menu bar) and the client, laid out on every
// size change through WM_QUERYFRAMECTLCOUNT and WM_FORMATFRAME so that a
// subclass can add controls of its own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pmgpi.h"
#include "../Errors.h"
#include "../WindowQueries.h"
#include "../controls/ControlSupport.h"
#include "HelpLink.h"
#include "NextWindow.h"
#include "../SystemClasses.h"
#include "Frame.h"
#include "../menu/MenuState.h"

namespace pm::win::frame {
namespace {

const USHORT kControlIds[] = {FID_SYSMENU,    FID_TITLEBAR,   FID_MINMAX, FID_MENU,
                              FID_VERTSCROLL, FID_HORZSCROLL, FID_CLIENT, 0};

// Frame styles that follow from the creation flags.
struct FlagStyle {
    ULONG fcf;
    ULONG fs;
};
// clang-format off
const FlagStyle kFlagStyles[] = {
    {FCF_SIZEBORDER, FS_SIZEBORDER}, {FCF_DLGBORDER, FS_DLGBORDER},       {FCF_BORDER, FS_BORDER},
    {FCF_TASKLIST, FS_TASKLIST},     {FCF_NOMOVEWITHOWNER, FS_NOMOVEWITHOWNER}, {FCF_SYSMODAL, FS_SYSMODAL},
    {FCF_SHELLPOSITION, FS_SHELLPOSITION}, {FCF_ICON, FS_ICON},            {FCF_ACCELTABLE, FS_ACCELTABLE},
    {0, 0},
};
// clang-format on

void CreateControls(HWND hwnd, FrameData* fd, PCSZ pszTitle) {
    const ULONG fcf = fd->flCreateFlags;
    if (fcf & FCF_SYSMENU)
        WinCreateWindow(hwnd, kFrameButtonsClass, nullptr, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_SYSMENU, nullptr,
                        nullptr);
    if (fcf & FCF_TITLEBAR)
        WinCreateWindow(hwnd, WC_TITLEBAR, pszTitle, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_TITLEBAR, nullptr,
                        nullptr);
    if (fcf & FCF_MINMAX)
        WinCreateWindow(hwnd, kFrameButtonsClass, nullptr, WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP, FID_MINMAX, nullptr,
                        nullptr);
    if (fcf & FCF_MENU) WinLoadMenu(hwnd, fd->hmod, fd->idResources);
    if (fcf & FCF_ICON) fd->hptrIcon = WinLoadPointer(HWND_DESKTOP, fd->hmod, fd->idResources);
    if (fcf & FCF_ACCELTABLE) {
        const HAB hab = WinQueryAnchorBlock(hwnd);
        fd->haccel = WinLoadAccelTable(hab, fd->hmod, fd->idResources);
        if (fd->haccel) WinSetAccelTable(hab, fd->haccel, hwnd);
    }
    if (fcf & FCF_TASKLIST) {
        SWCNTRL sw{};
        sw.hwnd = hwnd;
        WinQueryWindowProcess(hwnd, &sw.idProcess, nullptr);
        sw.uchVisibility = SWL_VISIBLE;
        sw.fbJump = SWL_JUMPABLE;
        if (pszTitle) std::snprintf(sw.szSwtitle, sizeof(sw.szSwtitle), "%s", pszTitle);
        WinAddSwitchEntry(&sw);
    }
}

// Creation flags asking for frame controls there are none of: the frame
// refuses to be created, so the call that makes it fails with
// PMERR_INVALID_FLAG and the program goes on.
const ULONG kMissingControls = FCF_VERTSCROLL | FCF_HORZSCROLL;

MRESULT OnCreate(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const auto* fcd = static_cast<const FRAMECDATA*>(mp1);
    if (fcd && fcd->cb >= sizeof(FRAMECDATA) && (fcd->flCreateFlags & kMissingControls)) {
        std::fprintf(stderr, "pm: frame scroll bars (FCF_VERTSCROLL, FCF_HORZSCROLL) are not implemented\n");
        SetError(PMERR_INVALID_FLAG);
        return MRFROMLONG(TRUE);
    }
    auto* fd = new FrameData;
    if (fcd && fcd->cb >= sizeof(FRAMECDATA)) {
        fd->flCreateFlags = fcd->flCreateFlags;
        fd->hmod = fcd->hmodResources;
        fd->idResources = fcd->idResources;
    }
    WinSetWindowPtr(hwnd, kQwpFrameData, fd);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    for (const FlagStyle* f = kFlagStyles; f->fcf; ++f)
        if (fd->flCreateFlags & f->fcf) style |= f->fs;
    WinSetWindowULong(hwnd, QWL_STYLE, style);
    const auto* cs = static_cast<const CREATESTRUCT*>(mp2);
    CreateControls(hwnd, fd, cs ? cs->pszText : nullptr);
    return MRFROMLONG(FALSE);
}

// A minimized frame lies on the desktop as its icon with its title below
// it, both over the desktop's colour.
LONG LineHeight(HPS hps) {
    FONTMETRICS fm{};
    return GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 16;
}

void MinimizedSize(HWND hwnd, LONG* pcx, LONG* pcy) {
    const LONG cxIcon = WinQuerySysValue(HWND_DESKTOP, SV_CXICON), cyIcon = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    char text[256];
    const LONG cch = WinQueryWindowText(hwnd, sizeof text, text);
    HPS hps = WinGetPS(hwnd);
    POINTL box[TXTBOX_COUNT]{};
    if (cch > 0) GpiQueryTextBox(hps, cch, text, TXTBOX_COUNT, box);
    const LONG cxText = box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x + 4;
    *pcx = std::clamp(cxText, cxIcon + 4, 3 * cxIcon);
    *pcy = cyIcon + LineHeight(hps) + 4;
    WinReleasePS(hps);
}

void PaintMinimized(HWND hwnd, HPS hps, RECTL rcl) {
    WinFillRect(hps, &rcl, SYSCLR_BACKGROUND);
    const LONG cxIcon = WinQuerySysValue(HWND_DESKTOP, SV_CXICON), cyIcon = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    const FrameData* fd = DataOf(hwnd);
    if (fd && fd->hptrIcon)
        WinDrawPointer(hps, (rcl.xRight - cxIcon) / 2, rcl.yTop - cyIcon - 1, fd->hptrIcon, DP_NORMAL);
    char text[256];
    const LONG cch = WinQueryWindowText(hwnd, sizeof text, text);
    RECTL t{rcl.xLeft, rcl.yBottom, rcl.xRight, rcl.yTop - cyIcon - 2};
    const bool active = WinQueryActiveWindow(HWND_DESKTOP) == hwnd;
    WinDrawText(hps, cch, text, &t, active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_WINDOWTEXT,
                active ? SYSCLR_ACTIVETITLE : SYSCLR_BACKGROUND, DT_CENTER | DT_TOP | (active ? DT_ERASERECT : 0));
}

void OnPaint(HWND hwnd) {
    RECTL rcl;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return;
    WinQueryWindowRect(hwnd, &rcl);
    const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    if (!(style & WS_MINIMIZED)) WinFillRect(hps, &rcl, SYSCLR_DIALOGBACKGROUND);
    if (style & WS_MINIMIZED) {
        PaintMinimized(hwnd, hps, rcl);
    } else if (style & (FS_SIZEBORDER | FS_DLGBORDER)) {
        // A two-pel raised edge around a border of the face colour.
        controls::DrawRaisedEdge(hps, rcl);
    } else if (style & FS_BORDER) {
        GpiSetColor(hps, SYSCLR_WINDOWFRAME);
        POINTL p{rcl.xLeft, rcl.yBottom};
        GpiMove(hps, &p);
        p = POINTL{rcl.xRight - 1, rcl.yTop - 1};
        GpiBox(hps, DRO_OUTLINE, &p, 0, 0);
    }
    WinEndPaint(hps);
}

// Moving and sizing with the pointer: the frame holds the capture until the
// button is released.
void StartTrack(HWND hwnd, ULONG fl, bool fKeys = false) {
    FrameData* fd = DataOf(hwnd);
    if (!fd || ((WinQueryWindowULong(hwnd, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED)) && fl != TF_MOVE)) return;
    fd->flTrack = fl;
    fd->fTrackByKeys = fKeys;
    WinQueryPointerPos(HWND_DESKTOP, &fd->ptTrackStart);
    WinQueryWindowPos(hwnd, &fd->swpTrackStart);
    if (!fKeys) WinSetCapture(HWND_DESKTOP, hwnd);
}

// Moving and sizing with the keyboard (Alt+F7, Alt+F8, or Move and Size of
// the system menu): the arrows move the frame, or its right and bottom
// edges; Enter keeps the new position, Esc puts the frame back.
constexpr LONG kKeyStep = 8;

void TrackKey(HWND hwnd, FrameData* fd, USHORT vk) {
    SWP s;
    WinQueryWindowPos(hwnd, &s);
    LONG dx = 0, dy = 0;
    switch (vk) {
    case VK_LEFT: dx = -kKeyStep; break;
    case VK_RIGHT: dx = kKeyStep; break;
    case VK_UP: dy = kKeyStep; break;
    case VK_DOWN: dy = -kKeyStep; break;
    case VK_NEWLINE:
    case VK_ENTER: fd->flTrack = 0; return;
    case VK_ESC: {
        const SWP& o = fd->swpTrackStart;
        fd->flTrack = 0;
        WinSetWindowPos(hwnd, NULLHANDLE, o.x, o.y, o.cx, o.cy, SWP_MOVE | SWP_SIZE);
        return;
    }
    default: return;
    }
    if (fd->flTrack == TF_MOVE) {
        WinSetWindowPos(hwnd, NULLHANDLE, s.x + dx, s.y + dy, 0, 0, SWP_MOVE);
        return;
    }
    // Sizing keeps the top-left corner: Down lowers the bottom edge.
    const LONG minSize = 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    const LONG cx = s.cx + dx, cy = s.cy - dy;
    if (cx < minSize || cy < minSize) return;
    WinSetWindowPos(hwnd, NULLHANDLE, s.x, s.y + dy, cx, cy, SWP_MOVE | SWP_SIZE);
}

void Track(HWND hwnd) {
    FrameData* fd = DataOf(hwnd);
    POINTL pt;
    WinQueryPointerPos(HWND_DESKTOP, &pt);
    const LONG dx = pt.x - fd->ptTrackStart.x, dy = pt.y - fd->ptTrackStart.y;
    SWP s = fd->swpTrackStart;
    if (fd->flTrack == TF_MOVE) {
        WinSetWindowPos(hwnd, NULLHANDLE, s.x + dx, s.y + dy, 0, 0, SWP_MOVE);
        return;
    }
    const LONG minSize = 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG x = s.x, y = s.y, cx = s.cx, cy = s.cy;
    if (fd->flTrack & TF_LEFT) {
        x += dx;
        cx -= dx;
    }
    if (fd->flTrack & TF_RIGHT) cx += dx;
    if (fd->flTrack & TF_BOTTOM) {
        y += dy;
        cy -= dy;
    }
    if (fd->flTrack & TF_TOP) cy += dy;
    if (cx < minSize || cy < minSize) return;
    WinSetWindowPos(hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

ULONG BorderEdges(HWND hwnd, POINTL p) {
    const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    if (!(style & FS_SIZEBORDER) || (style & (WS_MINIMIZED | WS_MAXIMIZED))) return 0;
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    const SIZEL b = BorderSize(style);
    ULONG fl = 0;
    if (p.x < b.cx) fl |= TF_LEFT;
    if (p.x >= r.xRight - b.cx) fl |= TF_RIGHT;
    if (p.y < b.cy) fl |= TF_BOTTOM;
    if (p.y >= r.yTop - b.cy) fl |= TF_TOP;
    return fl;
}

void SendHelp(HWND hwnd, ULONG hm) {
    if (HWND help = FrameHelpInstance(hwnd)) WinSendMsg(help, hm, nullptr, nullptr);
}

MRESULT OnSysCommand(HWND hwnd, USHORT cmd, USHORT usSource, bool fPointer) {
    HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    // The system keys do only what the system menu offers at the time.
    if (usSource == CMDSRC_ACCELERATOR && !SystemCommandEnabled(hwnd, cmd)) return nullptr;
    switch (cmd) {
    case SC_CLOSE: WinPostMsg(client ? client : hwnd, WM_CLOSE, nullptr, nullptr); break;
    case SC_MINIMIZE: {
        const HWND hwndFocus = WinQueryFocus(HWND_DESKTOP);
        const bool fFocusIn = hwndFocus && (hwndFocus == hwnd || WinIsChild(hwndFocus, hwnd));
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE | SWP_ZORDER);
        // The icon keeps the focus, so Enter on it restores the frame.
        if (fFocusIn) WinSetFocus(HWND_DESKTOP, hwnd);
        break;
    }
    case SC_MAXIMIZE: WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER | SWP_ACTIVATE); break;
    case SC_RESTORE: WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_ZORDER | SWP_ACTIVATE); break;
    case SC_MOVE: StartTrack(hwnd, TF_MOVE, !fPointer); break;
    case SC_SIZE: StartTrack(hwnd, TF_RIGHT | TF_BOTTOM, !fPointer); break;
    case SC_SYSMENU: ShowSystemMenu(hwnd, true); break;
    case SC_APPMENU:
        // Into the menu bar, its first item selected; in it, a level back,
        // as Esc goes: the submenu shown closes, else the menu mode ends.
        if (HWND menu = WinWindowFromID(hwnd, FID_MENU)) {
            const menu::MenuState* st = menu::MenuOf(menu);
            if (st && st->fUp)
                WinSendMsg(menu, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_ESC));
            else
                WinSendMsg(menu, MM_STARTMENUMODE, MPFROM2SHORT(FALSE, FALSE), nullptr);
        }
        break;
    case SC_TASKMANAGER:
        // The Window List belongs to the shell, which takes Ctrl+Esc from
        // the input; the frame hands it that key.
        WinPostMsg(hwnd, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_CTRL, 1, 0x01), MPFROM2SHORT(0x1B, VK_ESC));
        break;
    case SC_NEXT: ActivateNextWindow(hwnd); break;
    case SC_HELPINDEX: SendHelp(hwnd, HM_HELP_INDEX); break;
    case SC_HELPKEYS: SendHelp(hwnd, HM_KEYS_HELP); break;
    case SC_HELPEXTENDED: SendHelp(hwnd, HM_EXT_HELP); break;
    default: break;
    }
    return nullptr;
}

MRESULT ForwardParams(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The title is the title bar's text when there is one.
    if (HWND tb = WinWindowFromID(hwnd, FID_TITLEBAR)) return WinSendMsg(tb, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// The system's own accelerators, whatever the frame's table: Alt+F4 closes
// the frame, F1 asks for help on the window that has the focus.
namespace {

struct SystemKey {
    USHORT fs;  // KC_ALT, KC_CTRL, KC_SHIFT that must be down
    USHORT vk;
    USHORT cmd;
};
// clang-format off
const SystemKey kSystemKeys[] = {
    {KC_ALT, VK_F4, SC_CLOSE},       {KC_ALT, VK_F5, SC_RESTORE},   {KC_ALT, VK_F7, SC_MOVE},
    {KC_ALT, VK_F8, SC_SIZE},        {KC_ALT, VK_F9, SC_MINIMIZE},  {KC_ALT, VK_F10, SC_MAXIMIZE},
    {KC_ALT, VK_SPACE, SC_SYSMENU},  {KC_SHIFT, VK_ESC, SC_SYSMENU}, {0, VK_F10, SC_APPMENU},
    {KC_ALT, VK_TAB, SC_NEXT},       {KC_ALT, VK_ESC, SC_NEXT},
    {0, 0, 0},
};
// clang-format on

}  // namespace

// The system's own accelerators, whatever the frame's table: Alt+F4 closes
// the frame, Alt+F5 to Alt+F10 restore, move, size, minimize and maximize
// it, Alt+Space and Shift+Esc open its system menu, F10 goes into its menu
// bar and in it a level back, Alt alone into the menu bar and out of it,
// Alt+Tab and Alt+Esc go to the next window,
// F1 asks for help on the window that has the focus.
BOOL TranslateSystemKey(HWND hwnd, PQMSG pqmsg) {
    if (!pqmsg || pqmsg->msg != WM_CHAR) return FALSE;
    const USHORT fs = CHARMSG_FS(pqmsg->mp1) & (KC_KEYUP | KC_VIRTUALKEY | KC_ALT | KC_CTRL | KC_SHIFT);
    USHORT vk = CHARMSG_VKEY(pqmsg->mp2);
    if (!(fs & KC_VIRTUALKEY) && CHARMSG_CHR(pqmsg->mp2) == ' ') vk = VK_SPACE;
    const USHORT mods = fs & (KC_KEYUP | KC_ALT | KC_CTRL | KC_SHIFT);
    // Alt pressed and released alone goes into the menu bar, or out of it
    // from wherever its menus are.
    if (mods == KC_KEYUP && (fs & KC_VIRTUALKEY) && vk == VK_ALT && (CHARMSG_FS(pqmsg->mp1) & KC_LONEKEY)) {
        const HWND hwndBar = WinWindowFromID(hwnd, FID_MENU);
        const menu::MenuState* bar = hwndBar ? menu::MenuOf(hwndBar) : nullptr;
        if (bar && bar->fUp) {
            pqmsg->hwnd = hwndBar;
            pqmsg->msg = MM_ENDMENUMODE;
            pqmsg->mp1 = MPFROMSHORT(TRUE);
            pqmsg->mp2 = nullptr;
        } else {
            pqmsg->hwnd = hwnd;
            pqmsg->msg = WM_SYSCOMMAND;
            pqmsg->mp1 = MPFROMSHORT(SC_APPMENU);
            pqmsg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        }
        return TRUE;
    }
    for (const SystemKey* k = kSystemKeys; k->cmd; ++k) {
        if (mods != k->fs || vk != k->vk || !(fs & KC_VIRTUALKEY || vk == VK_SPACE)) continue;
        pqmsg->hwnd = hwnd;
        pqmsg->msg = WM_SYSCOMMAND;
        pqmsg->mp1 = MPFROMSHORT(k->cmd);
        pqmsg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        return TRUE;
    }
    if (fs == KC_VIRTUALKEY && vk == VK_F1) {
        const HWND hwndFocus = WinQueryFocus(HWND_DESKTOP);
        pqmsg->hwnd = hwnd;
        pqmsg->msg = WM_HELP;
        pqmsg->mp1 = MPFROMSHORT(hwndFocus ? WinQueryWindowUShort(hwndFocus, QWS_ID) : 0);
        pqmsg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        return TRUE;
    }
    return FALSE;
}

SIZEL BorderSize(ULONG style) {
    auto pair = [](LONG cx, LONG cy) {
        return SIZEL{WinQuerySysValue(HWND_DESKTOP, cx), WinQuerySysValue(HWND_DESKTOP, cy)};
    };
    if (style & FS_SIZEBORDER) return pair(SV_CXSIZEBORDER, SV_CYSIZEBORDER);
    if (style & FS_DLGBORDER) return pair(SV_CXDLGFRAME, SV_CYDLGFRAME);
    if (style & FS_BORDER) return pair(SV_CXBORDER, SV_CYBORDER);
    return SIZEL{0, 0};
}

ULONG ControlCount(HWND hwndFrame) {
    ULONG n = 0;
    for (const USHORT* id = kControlIds; *id; ++id)
        if (WinWindowFromID(hwndFrame, *id)) ++n;
    return n;
}

ULONG Format(HWND hwnd, SWP* aswp, ULONG cMax, PRECTL prclClient) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    const bool minimized = style & WS_MINIMIZED;
    const SIZEL b = BorderSize(style);
    r = RECTL{r.xLeft + b.cx, r.yBottom + b.cy, r.xRight - b.cx, r.yTop - b.cy};
    ULONG n = 0;
    auto place = [&](USHORT id, LONG x, LONG y, LONG cx, LONG cy) {
        HWND h = WinWindowFromID(hwnd, id);
        if (!h || n >= cMax) return;
        // A minimized frame shows only its icon and title: its controls and
        // client are hidden, so the focus stays with the frame. Otherwise
        // formatting shows them, whatever style they were created with, as
        // PM's frame does.
        if (minimized) x = y = cx = cy = 0;
        aswp[n++] = SWP{static_cast<ULONG>(SWP_SIZE | SWP_MOVE | (minimized ? SWP_HIDE : SWP_SHOW)),
                        cy < 0 ? 0 : cy,
                        cx < 0 ? 0 : cx,
                        y,
                        x,
                        HWND_TOP,
                        h,
                        0,
                        0};
    };
    const HWND sysmenu = WinWindowFromID(hwnd, FID_SYSMENU), titlebar = WinWindowFromID(hwnd, FID_TITLEBAR),
               minmax = WinWindowFromID(hwnd, FID_MINMAX);
    if (sysmenu || titlebar || minmax) {
        const LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        const LONG y = r.yTop - th;
        LONG left = r.xLeft, right = r.xRight;
        if (sysmenu) {
            place(FID_SYSMENU, left, y, th, th);
            left += th;
        }
        if (minmax) {
            FrameData* fd = DataOf(hwnd);
            const int buttons =
                fd ? ((fd->flCreateFlags & FCF_MINBUTTON) ? 1 : 0) + ((fd->flCreateFlags & FCF_MAXBUTTON) ? 1 : 0) : 2;
            const LONG w = buttons * WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
            place(FID_MINMAX, right - w, y, w, th);
            right -= w;
        }
        place(FID_TITLEBAR, left, y, right - left, th);
        r.yTop = y;
    }
    if (WinWindowFromID(hwnd, FID_MENU)) {
        const LONG mh = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
        place(FID_MENU, r.xLeft, r.yTop - mh, r.xRight - r.xLeft, mh);
        r.yTop -= mh;
    }
    place(FID_CLIENT, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom);
    if (prclClient) *prclClient = r;
    return n;
}

void Relayout(HWND hwnd) {
    const ULONG count = LONGFROMMR(WinSendMsg(hwnd, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr));
    if (count == 0) return;
    std::vector<SWP> swps(count);
    const ULONG n = LONGFROMMR(WinSendMsg(hwnd, WM_FORMATFRAME, MPFROMP(swps.data()), nullptr));
    for (ULONG i = 0; i < n && i < count; ++i)
        WinSetWindowPos(swps[i].hwnd, swps[i].hwndInsertBehind, swps[i].x, swps[i].y, swps[i].cx, swps[i].cy,
                        swps[i].fl);
}

}  // namespace pm::win::frame

namespace pm::win {

using namespace frame;

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, mp1, mp2);
    case WM_DESTROY:
        if (FrameData* fd = DataOf(hwnd); fd && fd->hwndSysMenu && WinIsWindow(NULLHANDLE, fd->hwndSysMenu))
            WinDestroyWindow(fd->hwndSysMenu);
        delete DataOf(hwnd);
        WinSetWindowPtr(hwnd, kQwpFrameData, nullptr);
        return nullptr;
    case WM_SIZE:
    case WM_UPDATEFRAME:
        Relayout(hwnd);
        // The buttons' glyphs follow the frame's state (maximize or restore).
        if (HWND minmax = WinWindowFromID(hwnd, FID_MINMAX)) WinInvalidateRect(minmax, nullptr, FALSE);
        return nullptr;
    case WM_ADJUSTWINDOWPOS:
        if (auto* pswp = static_cast<PSWP>(mp1);
            pswp && (pswp->fl & SWP_SIZE) && (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED))
            MinimizedSize(hwnd, &pswp->cx, &pswp->cy);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DBLCLK:
        if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED)
            WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return MRFROMLONG(TRUE);
    case WM_CHAR: {
        const USHORT fs = CHARMSG_FS(mp1);
        const USHORT vk = (fs & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
        if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
        if (FrameData* fd = DataOf(hwnd); fd && fd->flTrack && fd->fTrackByKeys) {
            TrackKey(hwnd, fd, vk);
            return MRFROMLONG(TRUE);
        }
        // Enter on a minimized frame (its icon) restores it.
        if ((vk == VK_NEWLINE || vk == VK_ENTER) && (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED)) {
            WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_QUERYFRAMECTLCOUNT: return MRFROMLONG(ControlCount(hwnd));
    case WM_FORMATFRAME: {
        // mp1: room for one SWP per frame control; mp2 (optional): the client rectangle.
        return MRFROMLONG(Format(hwnd, static_cast<SWP*>(mp1), ControlCount(hwnd), static_cast<PRECTL>(mp2)));
    }
    case WM_SETWINDOWPARAMS:
    case WM_QUERYWINDOWPARAMS: return ForwardParams(hwnd, msg, mp1, mp2);
    case WM_ACTIVATE:
        if (HWND tb = WinWindowFromID(hwnd, FID_TITLEBAR)) WinInvalidateRect(tb, nullptr, FALSE);
        // Moving or sizing with the keys ends where it stands when the frame
        // loses the activation; a minimized frame's title shows the change.
        if (FrameData* fd = DataOf(hwnd); fd && !SHORT1FROMMP(mp1) && fd->fTrackByKeys) fd->flTrack = 0;
        if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_COMMAND:
        // Commands of the frame's controls and menus are the client's.
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WinSendMsg(client, msg, mp1, mp2);
        return nullptr;
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2) != 0);
    case WM_HELP:
        // Help on the focus window through the frame's help instance; a frame
        // without one passes the request on to its owner.
        if (SendFrameHelp(hwnd, WinQueryFocus(HWND_DESKTOP))) return nullptr;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE:
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_TRANSLATEACCEL: {
        // The frame's own table, else the one it was given by message; then,
        // for a top-level frame, the queue's and the system keys. A frame
        // inside another window (a notebook's page dialog) passes the key on
        // up, so Alt+F4 there closes the window the user sees, not the page.
        const HAB hab = WinQueryAnchorBlock(hwnd);
        HACCEL haccel = WinQueryAccelTable(hab, hwnd);
        if (FrameData* fd = DataOf(hwnd); !haccel && fd) haccel = fd->haccel;
        auto* pqmsg = static_cast<PQMSG>(mp1);
        // While the frame is moved or sized with the keys, every key is its.
        if (FrameData* fd = DataOf(hwnd); pqmsg && pqmsg->msg == WM_CHAR && fd && fd->flTrack && fd->fTrackByKeys) {
            pqmsg->hwnd = hwnd;
            return MRFROMLONG(TRUE);
        }
        if (haccel && WinTranslateAccel(hab, hwnd, haccel, pqmsg)) return MRFROMLONG(TRUE);
        if (!IsTopLevelHandle(hwnd)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (HACCEL haccelQueue = WinQueryAccelTable(hab, NULLHANDLE);
            haccelQueue && WinTranslateAccel(hab, hwnd, haccelQueue, pqmsg))
            return MRFROMLONG(TRUE);
        return MRFROMLONG(TranslateSystemKey(hwnd, pqmsg));
    }
    case WM_SETACCELTABLE:
        if (FrameData* fd = DataOf(hwnd)) fd->haccel = HACCEL(LONGFROMMP(mp1));
        return MRFROMLONG(TRUE);
    case WM_QUERYACCELTABLE: {
        FrameData* fd = DataOf(hwnd);
        return MRFROMLONG(fd ? fd->haccel : NULLHANDLE);
    }
    case WM_SETICON:
        if (FrameData* fd = DataOf(hwnd)) fd->hptrIcon = HPOINTER(LONGFROMMP(mp1));
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case WM_QUERYICON: {
        FrameData* fd = DataOf(hwnd);
        return MRFROMLONG(fd ? fd->hptrIcon : NULLHANDLE);
    }
    case WM_TRACKFRAME: StartTrack(hwnd, LONGFROMMP(mp1) & TF_MOVE); return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN: {
        POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
        if (ULONG edges = BorderEdges(hwnd, p)) StartTrack(hwnd, edges);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (FrameData* fd = DataOf(hwnd); fd && fd->flTrack) Track(hwnd);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
        if (FrameData* fd = DataOf(hwnd); fd && fd->flTrack) {
            Track(hwnd);
            fd->flTrack = 0;
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        }
        return MRFROMLONG(TRUE);
    case WM_PAINT: OnPaint(hwnd); return nullptr;
    case WM_MINMAXFRAME: return MRFROMLONG(FALSE);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
