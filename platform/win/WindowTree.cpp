/*
 * Answers questions about the window tree by reading the Window records that Find, Desktop and
 * ObjectWindow return, and hands the results out as handles instead of record pointers.
 * FindWindowByText joins two of the walks: Descendants supplies the handles in tree order and
 * QueryWindowInfo takes a snapshot of each. SetBottomMost is the one function here that changes
 * the tree. The PMAPI entry points at the end also set an error code on failure, while the helpers
 * just return false, empty or NULLHANDLE.
 */
#include "win/WindowTree.h"

#include "Core.h"
#include "win/Input.h"

namespace pm::win {

bool QueryWindowInfo(HWND hwnd, WindowInfo* info) {
    Window* w = Find(hwnd);
    if (!w || !info) return false;
    info->hwnd = w->hwnd;
    info->className = w->cls->name;
    info->id = w->id;
    const LONG len = WinQueryWindowTextLength(w->hwnd);
    // One character more than the text, because the query also writes a terminator; the resize
    // below drops it again.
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

std::vector<HWND> Descendants(HWND hwnd) {
    std::vector<HWND> out;
    Window* w = Find(hwnd);
    if (!w) return out;
    // Children go on the stack last to first, so the front child is popped first and its whole
    // subtree is listed before its next sibling. With children A and B, and A1 under A, the result
    // is A, A1, B.
    std::vector<Window*> stack(w->children.rbegin(), w->children.rend());
    while (!stack.empty()) {
        Window* c = stack.back();
        stack.pop_back();
        out.push_back(c->hwnd);
        stack.insert(stack.end(), c->children.rbegin(), c->children.rend());
    }
    return out;
}

HWND FindWindowByText(const std::string& text, const std::string& className) {
    for (HWND h : Descendants(HWND_DESKTOP)) {
        WindowInfo info;
        if (QueryWindowInfo(h, &info) && info.text == text && (className.empty() || info.className == className))
            return h;
    }
    return NULLHANDLE;
}

bool IsRootWindow(HWND hwnd) {
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return true;
    return (Desktop() && hwnd == Desktop()->hwnd) || (ObjectWindow() && hwnd == ObjectWindow()->hwnd);
}

bool SetBottomMost(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->parent) return false;
    w->bottomMost = true;
    // Kept before Unlink, so that linking again does not depend on what w->parent holds
    // afterwards.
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
    if (!d || d != Desktop() || !o) {
        SetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    return o->hwnd;
}
