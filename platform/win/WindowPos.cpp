// Positions, sizes, z-order, visibility, and moving a window to another
// parent.
//
// WinSetWindowPos sends, in this order: WM_ADJUSTWINDOWPOS (unless
// SWP_NOADJUST), WM_SHOW when the visibility changed, WM_WINDOWPOSCHANGED
// with the new and the old position; WinDefWindowProc turns the latter into
// WM_SIZE and, for CS_MOVENOTIFY classes, WM_MOVE. Frames keep their normal
// position while minimized or maximized; WinQueryWindowPos reports the state
// in fl (SWP_MINIMIZE or SWP_MAXIMIZE) and the normal position in
// ulReserved1 (x, y) and ulReserved2 (cx, cy) as 16-bit halves.
#include "WindowPos.h"

#include "Classes.h"
#include "Errors.h"
#include "Focus.h"
#include "Handles.h"
#include "MessageQueue.h"
#include "Paint.h"
#include "Tree.h"
#include "Window.h"
#include "win/WindowTree.h"

namespace pm::win {

namespace {

LONG Clamp0(LONG v) { return v < 0 ? 0 : v; }

// Minimize, maximize or restore a frame: works out where it goes.
void ApplyMinMax(Window* w, SWP& swp) {
    const bool minimized = w->style & WS_MINIMIZED, maximized = w->style & WS_MAXIMIZED;
    // The normal position is saved only when leaving the normal state. Going from maximized to
    // minimized therefore keeps the position from before the maximizing.
    if (!minimized && !maximized && (swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE))) {
        w->xRestore = w->x;
        w->yRestore = w->y;
        w->cxRestore = w->cx;
        w->cyRestore = w->cy;
    }
    if (swp.fl & SWP_MINIMIZE) {
        w->style = (w->style & ~WS_MAXIMIZED) | WS_MINIMIZED;
        swp.x = 0;
        swp.y = 0;
        // Room for an icon inside a sizing border: 40 + 2 * 4 = 48 wide and, in the next line, 40
        // + 2 * 5 = 50 high.
        swp.cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON) + 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
        swp.cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON) + 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    } else if (swp.fl & SWP_MAXIMIZE) {
        // The sizing border lies just outside the parent, as on PM.
        const LONG bx = (w->style & FS_SIZEBORDER) ? WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER) : 0;
        const LONG by = (w->style & FS_SIZEBORDER) ? WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER) : 0;
        w->style = (w->style & ~WS_MINIMIZED) | WS_MAXIMIZED;
        // With a sizing border on a 1024 x 768 parent this gives position (-4, -5) and size 1032 x
        // 778, so the client side of the border meets the parent's edges.
        swp.x = -bx;
        swp.y = -by;
        swp.cx = w->parent->cx + 2 * bx;
        swp.cy = w->parent->cy + 2 * by;
    } else if (minimized || maximized) {
        w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
        swp.x = w->xRestore;
        swp.y = w->yRestore;
        swp.cx = w->cxRestore;
        swp.cy = w->cyRestore;
    } else {
        return;  // already in its normal state
    }
    // The caller may have passed only a state flag; without these bits SetPos would ignore the new
    // rectangle.
    swp.fl |= SWP_SIZE | SWP_MOVE;
}

}  // namespace

// Works on one SWP that handlers may edit on the way, so later steps read swp and not the
// arguments. Returns false only if the window disappears before its new position is stored; if it
// disappears afterwards, the result is still true.
bool SetPos(Window* w, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    const HWND hwnd = w->hwnd;
    SWP swp{fl, cy, cx, y, x, hwndInsertBehind, hwnd, 0, 0};
    if ((fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)) && IsFrame(w)) {
        // A nonzero answer means the handler dealt with the request, and nothing more is done
        // here.
        if (Send(w, WM_MINMAXFRAME, MPFROMP(&swp), nullptr)) return true;
        if (!(w = Find(hwnd))) return false;
        ApplyMinMax(w, swp);
    }
    if (!(swp.fl & SWP_NOADJUST) && (swp.fl & (SWP_SIZE | SWP_MOVE))) {
        // The handler may change the proposed position in place; its values are the ones used
        // below.
        Send(w, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), nullptr);
        if (!(w = Find(hwnd))) return false;
    }
    // ApplyMinMax changes the style and the saved position but not x, y, cx or cy, so this is
    // still the old rectangle. Origin and visibility are also taken now, for repainting the place
    // the window leaves.
    const SWP old{0, w->cy, w->cx, w->y, w->x, NULLHANDLE, hwnd, 0, 0};
    const bool wasShown = IsShown(w);
    const POINTL oldOrigin = ScreenOrigin(w);
    bool changed = false;
    if (swp.fl & SWP_SIZE) {
        // Negative sizes are stored as 0, and the comparison uses the stored form so that a
        // repeated negative size is not seen as a change.
        changed |= w->cx != Clamp0(swp.cx) || w->cy != Clamp0(swp.cy);
        w->cx = Clamp0(swp.cx);
        w->cy = Clamp0(swp.cy);
    }
    if (swp.fl & SWP_MOVE) {
        changed |= w->x != swp.x || w->y != swp.y;
        w->x = swp.x;
        w->y = swp.y;
    }
    if ((swp.fl & SWP_ZORDER) && w->parent) {
        Window* parent = w->parent;
        const auto before = parent->children;
        // A window placed behind itself keeps its place. Once unlinked it would not be found among
        // its siblings, and LinkAt would put it on top.
        if (swp.hwndInsertBehind != hwnd) {
            Unlink(w);
            LinkAt(parent, w, swp.hwndInsertBehind);
        }
        changed |= before != parent->children;
    }
    bool showChanged = false;
    if ((swp.fl & SWP_SHOW) && !(w->style & WS_VISIBLE)) {
        w->style |= WS_VISIBLE;
        showChanged = true;
    } else if ((swp.fl & SWP_HIDE) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        showChanged = true;
    }
    if (!(swp.fl & SWP_NOREDRAW) && (changed || showChanged)) {
        // The old place is invalidated in screen coordinates because the window may no longer
        // cover it; the new place is invalidated through the window itself.
        if (wasShown) InvalidateScreenRect(RECTL{oldOrigin.x, oldOrigin.y, oldOrigin.x + old.cx, oldOrigin.y + old.cy});
        if (IsShown(w)) InvalidateWindowRect(w, nullptr, true);
    }
    if (showChanged) {
        Send(w, WM_SHOW, MPFROMSHORT((w->style & WS_VISIBLE) ? TRUE : FALSE), nullptr);
        if (!(w = Find(hwnd))) return true;
        if (!(w->style & WS_VISIBLE)) FocusLost(w);
    }
    if (swp.fl & (SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_HIDE)) {
        SWP pair[2] = {swp, old};
        // Reports what was really stored. A plain show or hide arrives with zeros for the
        // position, and these must not reach the handler as a move to (0, 0).
        pair[0].x = w->x;
        pair[0].y = w->y;
        pair[0].cx = w->cx;
        pair[0].cy = w->cy;
        Send(w, WM_WINDOWPOSCHANGED, MPFROMP(pair), MPFROMLONG(0));
        if (!(w = Find(hwnd))) return true;
    }
    if (swp.fl & SWP_ACTIVATE) WinSetActiveWindow(HWND_DESKTOP, hwnd);
    if ((swp.fl & SWP_DEACTIVATE) && WinQueryActiveWindow(HWND_DESKTOP) == hwnd) {
        // Activation passes to the topmost other visible frame. If there is none, the window stays
        // active.
        for (Window* s : Desktop()->children)
            if (s != w && IsFrame(s) && (s->style & WS_VISIBLE)) {
                WinSetActiveWindow(HWND_DESKTOP, s->hwnd);
                break;
            }
    }
    return true;
}

// Gives the position the window has, or will return to, in its normal state: the saved one while
// minimized or maximized, otherwise the current one.
bool QueryRestorePos(HWND hwnd, SWP* pswp) {
    Window* w = Find(hwnd);
    if (!w || !pswp) return false;
    const bool special = w->style & (WS_MINIMIZED | WS_MAXIMIZED);
    *pswp = SWP{0,
                special ? w->cyRestore : w->cy,
                special ? w->cxRestore : w->cx,
                special ? w->yRestore : w->y,
                special ? w->xRestore : w->x,
                NULLHANDLE,
                hwnd,
                0,
                0};
    return true;
}

// Changes only the saved position; the window does not move. It takes effect when a minimized or
// maximized window is restored, and is overwritten when a window in its normal state is next
// minimized or maximized.
bool SetRestorePos(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
    Window* w = Find(hwnd);
    if (!w) return false;
    w->xRestore = x;
    w->yRestore = y;
    w->cxRestore = cx;
    w->cyRestore = cy;
    return true;
}

}  // namespace pm::win

using namespace pm::win;

PMAPI BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (w == Desktop() || w == ObjectWindow()) {
        SetError(PMERR_INVALID_WINDOW);
        return FALSE;
    }
    if ((fl & SWP_ZORDER) && hwndInsertBehind != HWND_TOP && hwndInsertBehind != HWND_BOTTOM) {
        Window* behind = Check(hwndInsertBehind);
        if (!behind) return FALSE;
        // Z-order exists only among siblings. LinkAt would not find a window of another parent and
        // would silently put w on top.
        if (behind->parent != w->parent) {
            SetError(PMERR_INVALID_WINDOW);
            return FALSE;
        }
    }
    return SetPos(w, hwndInsertBehind, x, y, cx, cy, fl) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
    Window* w = Check(hwnd);
    Window* p = w ? Check(hwndNewParent) : nullptr;
    if (!w || !p) return FALSE;
    // Refusing a new parent inside w, or w itself, keeps the tree free of cycles; the walks up the
    // parents would never end in one.
    if (w == Desktop() || w == ObjectWindow() || IsDescendant(p, w)) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (p == w->parent) return TRUE;
    const bool shown = IsShown(w);
    if (shown && fRedraw) {
        // Must come before Unlink, since the screen position depends on the old parent. The window
        // keeps its x and y, which then count from the new parent's origin.
        POINTL o = ScreenOrigin(w);
        InvalidateScreenRect(RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy});
    }
    Unlink(w);
    LinkAt(p, w, HWND_TOP);
    if (IsShown(w) && fRedraw) InvalidateWindowRect(w, nullptr, true);
    return TRUE;
}

PMAPI BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    Window* w = Check(hwnd);
    if (!w || !pswp) return FALSE;
    ULONG fl = 0;
    if (w->style & WS_MINIMIZED) fl |= SWP_MINIMIZE;
    if (w->style & WS_MAXIMIZED) fl |= SWP_MAXIMIZE;
    *pswp = SWP{fl, w->cy, w->cx, w->y, w->x, NULLHANDLE, w->hwnd, 0, 0};
    if (fl) {
        // Each half keeps only 16 bits, so a reader must extend the sign: x = -4 is stored as
        // 0xFFFC.
        pswp->ulReserved1 = MAKEULONG(w->xRestore, w->yRestore);
        pswp->ulReserved2 = MAKEULONG(w->cxRestore, w->cyRestore);
    }
    return TRUE;
}

PMAPI BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    Window* w = Check(hwnd);
    if (!w || !prclDest) return FALSE;
    *prclDest = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

PMAPI BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    // Without SWP_SIZE, SWP_MOVE or SWP_ZORDER the null handle and the zeros are ignored.
    return SetPos(w, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    Window* from = Check(hwndFrom);
    Window* to = from ? Check(hwndTo) : nullptr;
    if (!from || !to) return FALSE;
    if (!prgptl || cwpt < 0) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    // Points go through screen coordinates: with origins (100, 50) and (30, 20), the point (5, 5)
    // becomes (75, 35).
    const POINTL a = ScreenOrigin(from), b = ScreenOrigin(to);
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x += a.x - b.x;
        prgptl[i].y += a.y - b.y;
    }
    return TRUE;
}
