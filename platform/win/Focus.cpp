// Focus, activation and capture. There is one focus window on the screen.
// Giving the focus to a window activates its top-level window; the sequence
// is WM_SETFOCUS (FALSE) to the window losing it, WM_ACTIVATE (FALSE) to the
// top-level window losing activation, WM_ACTIVATE (TRUE) to the one gaining
// it (brought to the top first), then WM_SETFOCUS (TRUE) to the new focus.
// A frame given the focus passes it on to a window of its own; a top-level
// window that is already active but was moved down meanwhile comes back to
// the top when the focus is given to it again. A menu on the desktop (a
// pop-up or a system menu) takes the focus for its keys but not the
// activation: the frame that owns it stays active, its title bar lit.
#include "Focus.h"

#include <atomic>
#include <string>

#include "Classes.h"
#include "Errors.h"
#include "Handles.h"
#include "MessageQueue.h"
#include "Tree.h"
#include "Window.h"
#include "WindowPos.h"

namespace pm::win {
namespace {

HWND g_focus = NULLHANDLE;
HWND g_active = NULLHANDLE;
std::atomic<HWND> g_capture{NULLHANDLE};

void BringToTop(Window* top) {
    if (!top->parent->children.empty() && top->parent->children.front() != top)
        SetPos(top, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_NOADJUST);
}

// A window in sight that takes input. Its frame may be disabled for now: a
// modal dialog owned by it gives it back its focus when it ends.
bool CanTakeFocus(const Window* w) {
    if (w->style & WS_DISABLED) return false;
    for (const Window* p = w; p; p = p->parent)
        if (p->destroying || !(p->style & WS_VISIBLE)) return false;
    return true;
}

// Where the focus goes when a frame is activated or given the focus: the
// window of it that had the focus last (its saved-focus window word), else
// its client, else its first tab stop, else the frame itself.
Window* FocusTargetOf(Window* top) {
    if (Window* last = Find(top->hwndLastFocus); last && last != top && IsDescendant(last, top) && CanTakeFocus(last))
        return last;
    if (Window* client = ChildWithId(top, FID_CLIENT); client && CanTakeFocus(client)) return client;
    for (Window* c : top->children)
        if ((c->style & WS_TABSTOP) && CanTakeFocus(c)) return c;
    return top;
}

bool IsMenu(const Window* w) {
    return w && w->cls && w->cls->name == "#" + std::to_string(uintptr_t(WC_MENU) & 0xFFFFu);
}

// The top-level window that is active while w has the focus: its own, or
// for a menu on the desktop the one of the window that owns the menu.
Window* ActivationTopOf(Window* w) {
    Window* top = TopLevelOf(w);
    for (int depth = 0; IsMenu(top) && depth < 8; ++depth) {
        Window* owner = Find(top->hwndOwner);
        if (!owner) break;
        top = TopLevelOf(owner);
    }
    return top;
}

void SetFocusTo(Window* nw) {
    if (nw == Desktop() || nw == ObjectWindow()) nw = nullptr;
    Window* old = Find(g_focus);
    // A frame given the focus passes it on to the window it saved, its
    // client or its first tab stop; it keeps the focus itself only when it
    // has none of them in sight (it is hidden), and passes it on when it is
    // given the focus again.
    if (nw && IsFrame(nw)) nw = FocusTargetOf(nw);
    const bool toMenu = IsMenu(nw ? TopLevelOf(nw) : nullptr);
    if (old == nw && (!nw || Find(g_active) == ActivationTopOf(nw))) {
        if (Window* top = nw && !toMenu ? TopLevelOf(nw) : nullptr) BringToTop(top);
        return;
    }
    const HWND hwndNew = nw ? nw->hwnd : NULLHANDLE;
    const HWND hwndOld = old ? old->hwnd : NULLHANDLE;
    Window* newTop = nw ? ActivationTopOf(nw) : nullptr;
    Window* oldActive = Find(g_active);
    g_focus = hwndNew;
    if (old && old != nw) Send(old, WM_SETFOCUS, MPFROMHWND(hwndNew), MPFROMSHORT(FALSE));
    if (newTop != oldActive) {
        const HWND hwndNewTop = newTop ? newTop->hwnd : NULLHANDLE;
        const HWND hwndOldTop = oldActive ? oldActive->hwnd : NULLHANDLE;
        g_active = hwndNewTop;
        if ((oldActive = Find(hwndOldTop))) Send(oldActive, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(hwndNewTop));
        if ((newTop = Find(hwndNewTop))) {
            if (!toMenu) BringToTop(newTop);
            if ((newTop = Find(hwndNewTop))) Send(newTop, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(hwndOldTop));
        }
    } else if (newTop && !toMenu) {
        BringToTop(newTop);
    }
    if (Window* now = Find(hwndNew); now && g_focus == hwndNew) {
        // A frame holding the focus itself keeps the window it saved.
        if (Window* top = TopLevelOf(now); top && top != now) top->hwndLastFocus = hwndNew;
        if (old != now) Send(now, WM_SETFOCUS, MPFROMHWND(hwndOld), MPFROMSHORT(TRUE));
    }
}

}  // namespace

void FocusLost(Window* dying) {
    Window* focus = Find(g_focus);
    Window* active = Find(g_active);
    const bool focusIn = focus && IsDescendant(focus, dying);
    const bool activeIn = active && IsDescendant(active, dying);
    if (!focusIn && !activeIn) return;
    if (activeIn) {
        for (Window* s : Desktop()->children)
            if (!IsDescendant(s, dying) && !s->destroying && IsFrame(s) && (s->style & WS_VISIBLE)) {
                SetFocusTo(FocusTargetOf(s));
                return;
            }
        SetFocusTo(nullptr);
        return;
    }
    Window* top = TopLevelOf(dying);
    // A menu going away with the focus gives it back to the active frame.
    if (top == dying && active && !active->destroying) top = active;
    SetFocusTo(top && top != dying && !top->destroying ? top : nullptr);
}

void ReleaseCaptureOf(Window* w) {
    HWND expected = w->hwnd;
    g_capture.compare_exchange_strong(expected, NULLHANDLE);
}

}  // namespace pm::win

using namespace pm::win;

PMAPI BOOL APIENTRY WinSetFocus(HWND, HWND hwndNewFocus) {
    if (hwndNewFocus == NULLHANDLE || hwndNewFocus == HWND_DESKTOP) {
        SetFocusTo(nullptr);
        return TRUE;
    }
    Window* w = Check(hwndNewFocus);
    if (!w) return FALSE;
    SetFocusTo(w);
    return TRUE;
}

PMAPI HWND APIENTRY WinQueryFocus(HWND) { return Find(g_focus) ? g_focus : NULLHANDLE; }

PMAPI HWND APIENTRY WinQueryActiveWindow(HWND) { return Find(g_active) ? g_active : NULLHANDLE; }

PMAPI BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    Window* top = TopLevelOf(w);
    if (!top) {
        SetError(PMERR_INVALID_WINDOW);
        return FALSE;
    }
    if (top->hwnd == g_active) {
        Window* focus = Find(g_focus);
        if (focus && IsDescendant(focus, top)) return TRUE;
    }
    SetFocusTo(FocusTargetOf(top));
    return TRUE;
}

PMAPI HWND APIENTRY WinQueryCapture(HWND) {
    const HWND h = g_capture.load();
    return Find(h) ? h : NULLHANDLE;
}

PMAPI BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
    if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
        g_capture = NULLHANDLE;
        return TRUE;
    }
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    g_capture = w->hwnd;
    return TRUE;
}
