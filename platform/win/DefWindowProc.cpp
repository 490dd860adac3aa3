// What a window does with a message its own procedure passes on.
#include <algorithm>
#include <cstring>

#include "Handles.h"
#include "MessageQueue.h"
#include "Paint.h"
#include "Tree.h"
#include "Window.h"

namespace pm::win {
namespace {

MRESULT ToOwner(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* owner = OwnerOf(w);
    return owner ? Send(owner, msg, mp1, mp2) : MRFROMLONG(FALSE);
}

MRESULT SetParams(Window* w, const WNDPARAMS* wp) {
    if (!wp) return MRFROMLONG(FALSE);
    if (wp->fsStatus & WPM_TEXT) {
        if (!wp->pszText)
            w->text.clear();
        else if (wp->fsStatus & WPM_CCHTEXT)
            w->text.assign(wp->pszText, strnlen(wp->pszText, wp->cchText));
        else
            w->text.assign(wp->pszText);
        if (IsShown(w)) InvalidateWindowRect(w, nullptr, false);
    }
    return MRFROMLONG(TRUE);
}

MRESULT QueryParams(Window* w, WNDPARAMS* wp) {
    if (!wp) return MRFROMLONG(FALSE);
    if (wp->fsStatus & WPM_TEXT) {
        ULONG n = 0;
        if (wp->pszText && wp->cchText > 0) {
            n = std::min<ULONG>(ULONG(w->text.size()), wp->cchText - 1);
            std::memcpy(wp->pszText, w->text.data(), n);
            wp->pszText[n] = 0;
        }
        wp->cchText = n;
    } else if (wp->fsStatus & WPM_CCHTEXT) {
        wp->cchText = ULONG(w->text.size());
    }
    if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
    if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
    return MRFROMLONG(TRUE);
}

void PositionChanged(Window* w, const SWP* pair) {
    if (!pair) return;
    const HWND hwnd = w->hwnd;
    const SWP& now = pair[0];
    const SWP& old = pair[1];
    if ((now.fl & SWP_SIZE) && (now.cx != old.cx || now.cy != old.cy)) {
        Send(w, WM_SIZE, MPFROM2SHORT(old.cx, old.cy), MPFROM2SHORT(now.cx, now.cy));
        if (!(w = Find(hwnd))) return;
    }
    if ((now.fl & SWP_MOVE) && (now.x != old.x || now.y != old.y) && (w->cls->flStyle & CS_MOVENOTIFY))
        Send(w, WM_MOVE, nullptr, nullptr);
}

}  // namespace
}  // namespace pm::win

using namespace pm::win;

PMAPI MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Check(hwnd);
    if (!w) return nullptr;
    switch (msg) {
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr); return nullptr;
    case WM_CHAR:
    case WM_CONTEXTMENU:
    case WM_HELP:
        // Unprocessed keys, pop-up requests and help go on to the owner.
        return ToOwner(w, msg, mp1, mp2);
    case WM_TRANSLATEACCEL:
        // Up the parent chain until a frame translates the key.
        if (w->parent && w->parent != Desktop() && w->parent != ObjectWindow()) return Send(w->parent, msg, mp1, mp2);
        return MRFROMLONG(FALSE);
    case WM_MOUSEMOVE:
        // A window that sets no pointer of its own shows the arrow, which
        // also ends a wait pointer left up by work that is over.
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        return nullptr;
    case WM_PAINT:
        // Nothing is drawn, but the window is validated so WM_PAINT stops.
        w->invalid.clear();
        return nullptr;
    case WM_SETWINDOWPARAMS: return SetParams(w, static_cast<const WNDPARAMS*>(mp1));
    case WM_QUERYWINDOWPARAMS: return QueryParams(w, static_cast<WNDPARAMS*>(mp1));
    case WM_WINDOWPOSCHANGED: PositionChanged(w, static_cast<const SWP*>(mp1)); return nullptr;
    case WM_ERASEBACKGROUND:
    case WM_MATCHMNEMONIC:
    case WM_QUERYDLGCODE:
    case WM_ADJUSTWINDOWPOS:
    default: return nullptr;
    }
}
