// The window tree: parents, children in z-order, owners, ids, the queries
// on them, and the read-only view of it that the driver and tests take.
#include "Tree.h"

#include <unistd.h>

#include <algorithm>

#include "Classes.h"
#include "Errors.h"
#include "Handles.h"
#include "MessageQueue.h"
#include "Window.h"
#include "win/Input.h"
#include "win/PrivateMessages.h"
#include "win/WindowTree.h"

namespace pm::win {

bool IsDescendant(const Window* w, const Window* ancestor) {
    for (; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

// Climbs until the parent is the desktop. The desktop itself, and windows under the object window,
// have no such ancestor and give null.
Window* TopLevelOf(Window* w) {
    Window* desktop = Desktop();
    while (w && w->parent && w->parent != desktop) w = w->parent;
    return (w && w->parent == desktop) ? w : nullptr;
}

// Takes w out of its parent's list but leaves its own children and its owner alone. A window
// without a parent is left as it is.
void Unlink(Window* w) {
    if (!w->parent) return;
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    w->parent = nullptr;
}

// Does not remove w from an earlier parent, so call Unlink first or w stands in two lists. When
// hwndInsertBehind is not among the children, w goes on top.
void LinkAt(Window* parent, Window* w, HWND hwndInsertBehind) {
    auto& sib = parent->children;
    w->parent = parent;
    auto at = sib.begin();
    if (hwndInsertBehind == HWND_BOTTOM) {
        at = sib.end();
    } else if (hwndInsertBehind != HWND_TOP) {
        auto it = std::find(sib.begin(), sib.end(), Find(hwndInsertBehind));
        if (it != sib.end()) at = it + 1;
    }
    sib.insert(at, w);
    // Moves bottom-most windows to the end without disturbing the order otherwise. With children
    // A, B, S where S is bottom-most, adding C at HWND_BOTTOM first gives A, B, S, C and then A,
    // B, C, S.
    std::stable_partition(sib.begin(), sib.end(), [](const Window* c) { return !c->bottomMost; });
}

// Adds up the offsets of w and its ancestors: a child at (10, 5) in a frame at (100, 50) on the
// desktop starts at (110, 55).
POINTL ScreenOrigin(const Window* w) {
    POINTL p{0, 0};
    for (; w; w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

bool IsShown(const Window* w) {
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// The owner is kept as a handle and looked up each time, so an owner destroyed in the meantime
// gives null instead of a dangling pointer.
Window* OwnerOf(const Window* w) { return w->hwndOwner ? Find(w->hwndOwner) : nullptr; }

Window* ChildWithId(const Window* parent, USHORT id) {
    for (Window* c : parent->children)
        if (c->id == id) return c;
    return nullptr;
}

namespace {

// Children are stored topmost first, so a delta of +1 is the window just beneath and -1 the one
// just above. Past either end the result is null; it does not wrap around.
Window* Sibling(Window* w, int delta) {
    if (!w->parent) return nullptr;
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    if (it == sib.end()) return nullptr;
    const ptrdiff_t i = (it - sib.begin()) + delta;
    return (i >= 0 && i < ptrdiff_t(sib.size())) ? sib[size_t(i)] : nullptr;
}

// p is in w's own coordinates. The first hit is the topmost window there, because children are
// walked in z-order. Right and upper edges are exclusive: a child at x = 10 with cx = 20 takes 10
// to 29. A hidden child is skipped together with everything inside it.
Window* ChildAt(Window* w, POINTL p, bool deep) {
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        if (p.x >= c->x && p.x < c->x + c->cx && p.y >= c->y && p.y < c->y + c->cy) {
            if (!deep) return c;
            // The point is moved into the child's coordinates before going deeper: (25, 30) over a
            // child at (10, 20) becomes (15, 10).
            POINTL q{p.x - c->x, p.y - c->y};
            Window* inner = ChildAt(c, q, true);
            return inner ? inner : c;
        }
    }
    return nullptr;
}

}  // namespace

bool QueryWindowInfo(HWND hwnd, WindowInfo* info) {
    Window* w = Find(hwnd);
    if (!w || !info) return false;
    info->hwnd = w->hwnd;
    info->className = w->cls->name;
    info->id = w->id;
    const LONG len = WinQueryWindowTextLength(w->hwnd);
    // One byte more than the text, for the terminator that the query writes; the resize below cuts
    // it off again.
    std::string text(size_t(len) + 1, '\0');
    WinQueryWindowText(w->hwnd, len + 1, text.data());
    text.resize(size_t(len));
    info->text = text;
    info->style = w->style;
    const POINTL o = ScreenOrigin(w);
    info->rclScreen = RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy};
    info->visible = IsShown(w);
    info->enabled = !(w->style & WS_DISABLED);
    info->hwndParent = w->parent ? w->parent->hwnd : NULLHANDLE;
    // Reports the owner only while it still exists, not the stale handle the record may hold.
    info->hwndOwner = OwnerOf(w) ? w->hwndOwner : NULLHANDLE;
    info->children.clear();
    for (Window* c : w->children) info->children.push_back(c->hwnd);
    return true;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    if (Window* d = Desktop())
        for (Window* c : d->children) out.push_back(c->hwnd);
    return out;
}

// Lists each window before its children, topmost first. The stack is filled in reverse so that the
// topmost child is popped first: A with children A1 and A2, then B, comes out as A, A1, A2, B.
std::vector<HWND> Descendants(HWND hwnd) {
    std::vector<HWND> out;
    Window* w = Find(hwnd);
    if (!w) return out;
    std::vector<Window*> stack(w->children.rbegin(), w->children.rend());
    while (!stack.empty()) {
        Window* c = stack.back();
        stack.pop_back();
        out.push_back(c->hwnd);
        stack.insert(stack.end(), c->children.rbegin(), c->children.rend());
    }
    return out;
}

// The first match in the order of Descendants wins, and the text must be equal in full. An empty
// className accepts windows of any class.
HWND FindWindowByText(const std::string& text, const std::string& className) {
    for (HWND h : Descendants(HWND_DESKTOP)) {
        WindowInfo info;
        if (QueryWindowInfo(h, &info) && info.text == text && (className.empty() || info.className == className))
            return h;
    }
    return NULLHANDLE;
}

// A root can be named by its symbolic constant or by its real handle, so both forms are compared.
bool IsRootWindow(HWND hwnd) {
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return true;
    return (Desktop() && hwnd == Desktop()->hwnd) || (ObjectWindow() && hwnd == ObjectWindow()->hwnd);
}

bool SetBottomMost(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->parent) return false;
    // Must be set before relinking, since LinkAt sorts by this flag. Relinking at HWND_BOTTOM also
    // puts w beneath windows that were already bottom-most.
    w->bottomMost = true;
    Window* parent = w->parent;
    Unlink(w);
    LinkAt(parent, w, HWND_BOTTOM);
    return true;
}

HWND FirstTopLevel() {
    Window* d = Desktop();
    return (d && !d->children.empty()) ? d->children.front()->hwnd : NULLHANDLE;
}

}  // namespace pm::win

using namespace pm::win;

PMAPI HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
    Window* w = Check(hwnd);
    if (!w) return NULLHANDLE;
    Window* r = nullptr;
    switch (cmd) {
    case QW_NEXT: r = Sibling(w, +1); break;
    case QW_PREV: r = Sibling(w, -1); break;
    case QW_TOP: r = w->children.empty() ? nullptr : w->children.front(); break;
    case QW_BOTTOM: r = w->children.empty() ? nullptr : w->children.back(); break;
    case QW_OWNER: r = OwnerOf(w); break;
    case QW_PARENT: r = w->parent; break;
    case QW_NEXTTOP:
    case QW_PREVTOP: {
        // The search starts from the top-level window that holds w, so it works from a control
        // deep inside a frame. Siblings that are hidden or not frames are passed over.
        Window* top = TopLevelOf(w);
        for (Window* s = top ? Sibling(top, cmd == QW_NEXTTOP ? 1 : -1) : nullptr; s;
             s = Sibling(s, cmd == QW_NEXTTOP ? 1 : -1))
            if (IsFrame(s) && (s->style & WS_VISIBLE)) {
                r = s;
                break;
            }
        break;
    }
    case QW_FRAMEOWNER:
        // The owner, walked up until it is a sibling of the window.
        for (r = OwnerOf(w); r && r->parent != w->parent; r = r->parent) {}
        break;
    default: SetError(PMERR_PARAMETER_OUT_OF_RANGE); return NULLHANDLE;
    }
    return r ? r->hwnd : NULLHANDLE;
}

PMAPI HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
    Window* p = Check(hwndParent);
    if (!p) return NULLHANDLE;
    // Ids are stored as 16 bits, so the upper half of the argument is dropped: 0x10005 finds the
    // child with id 5.
    Window* c = ChildWithId(p, USHORT(id));
    return c ? c->hwnd : NULLHANDLE;
}

// The point is relative to hwnd. Children are tried first, then the window's own rectangle; the
// visibility of hwnd itself is not tested.
PMAPI HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
    Window* w = Check(hwnd);
    if (!w || !pptl) return NULLHANDLE;
    if (Window* c = ChildAt(w, *pptl, fChildren != FALSE)) return c->hwnd;
    if (pptl->x >= 0 && pptl->y >= 0 && pptl->x < w->cx && pptl->y < w->cy) return w->hwnd;
    return NULLHANDLE;
}

PMAPI BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (hwndNewOwner != NULLHANDLE) {
        Window* o = Check(hwndNewOwner);
        if (!o) return FALSE;
        // Stores the handle from the owner's record, because WinDestroyWindow compares hwndOwner
        // with handles to find owned windows.
        hwndNewOwner = o->hwnd;
    }
    w->hwndOwner = hwndNewOwner;
    return TRUE;
}

PMAPI BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent) {
    Window* w = Check(hwnd);
    Window* p = w ? Check(hwndParent) : nullptr;
    // IsDescendant counts a window as its own descendant, but a window is not its own child, hence
    // the separate test.
    if (!w || !p || w == p) return FALSE;
    return IsDescendant(w, p) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
    Window* w = Find(hwnd);
    // A window on its way out still has a record while WM_DESTROY is being delivered, but already
    // counts as gone here.
    return (w && !w->destroying) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
    Window* w = Check(hwnd);
    return (w && IsShown(w)) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
    Window* w = Check(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    const bool wasEnabled = !(w->style & WS_DISABLED);
    // Nothing changes, so no WM_ENABLE is sent.
    if (wasEnabled == (fEnable != FALSE)) return TRUE;
    if (fEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Sent after the style has changed, so a handler that asks for the state sees the new one.
    Send(w, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
    return TRUE;
}

PMAPI BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PID* ppid, TID* ptid) {
    if (!Check(hwnd)) return FALSE;
    // Every window lives in this one host process; its PM thread is thread 1.
    if (ppid) *ppid = PID(getpid());
    if (ptid) *ptid = 1;
    return TRUE;
}

PMAPI PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Window* w = Check(hwnd);
    if (!w || !pfnwp) {
        if (w) SetError(PMERR_INVALID_PARAMETER);
        return nullptr;
    }
    // The previous procedure is returned so that the new one can pass messages on to it. Only this
    // window changes; its class keeps its own procedure.
    PFNWP old = w->pfn;
    w->pfn = pfnwp;
    return old;
}

PMAPI HWND APIENTRY WinQueryDesktopWindow(HAB, HDC hdc) {
    Window* d = Desktop();
    if (hdc != NULLHANDLE || !d) {
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    return d->hwnd;
}

PMAPI HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop) {
    Window* d = Find(hwndDesktop);
    Window* o = ObjectWindow();
    // Accepts only the desktop as the argument, and fails too while the root windows do not exist
    // yet.
    if (!d || d != Desktop() || !o) {
        SetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    return o->hwnd;
}
