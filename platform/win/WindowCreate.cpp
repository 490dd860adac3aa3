// Creating and destroying windows.
#include "AnchorBlock.h"
#include "Classes.h"
#include "Errors.h"
#include "Focus.h"
#include "Handles.h"
#include "MessageQueue.h"
#include "Paint.h"
#include "Queue.h"
#include "Tree.h"
#include "Window.h"

namespace pm::win {

void ReleaseCaptureOf(Window* w);  // Focus.cpp

namespace {

// Class styles that become window styles (the bits are the same).
constexpr ULONG kClassToWindowStyles = CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS | CS_SYNCPAINT;

// Marks the whole subtree before the first WM_DESTROY goes out. A handler that calls
// WinDestroyWindow on any of these windows then gets TRUE at once, instead of starting a second
// teardown.
void MarkDestroying(Window* w) {
    w->destroying = true;
    for (Window* c : w->children) MarkDestroying(c);
}

// WM_DESTROY goes to a window before its children.
void SendDestroy(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    Send(w, WM_DESTROY, nullptr, nullptr);
    // The children are collected after the handler has run, as it may have changed them. Handles
    // are kept instead of pointers, and each is looked up again when its turn comes.
    std::vector<HWND> kids;
    if ((w = Find(hwnd)))
        for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND h : kids) SendDestroy(h);
}

// Releases a subtree, children first, without sending messages. The caller must have unlinked w,
// or its parent would keep a pointer to deleted memory. Capture, paint state and queued messages
// are dropped while the record and its handle still exist.
void Free(Window* w) {
    for (Window* c : w->children) {
        c->parent = nullptr;
        Free(c);
    }
    w->children.clear();
    ReleaseCaptureOf(w);
    ForgetPaint(w);
    PurgeWindow(w->hwnd);
    {
        std::lock_guard lock(g_lock);
        // The handle goes before the record, so that no later lookup leads to deleted memory.
        FreeHandle(w->hwnd);
    }
    delete w;
}

}  // namespace

}  // namespace pm::win

using namespace pm::win;

PMAPI HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                                    LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                                    PVOID pPresParams) {
    Window* parent = Check(hwndParent);
    if (!parent) return NULLHANDLE;
    const WindowClass* cls = FindClass(pszClass);
    if (!cls) {
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    Window* owner = nullptr;
    if (hwndOwner != NULLHANDLE && !(owner = Check(hwndOwner))) return NULLHANDLE;
    Queue* q = CurrentQueue();
    if (!q) {
        SetError(PMERR_NO_MSG_QUEUE);
        return NULLHANDLE;
    }
    auto* w = new Window;
    w->cls = cls;
    w->pfn = cls->pfn;
    w->style = flStyle | (cls->flStyle & kClassToWindowStyles);
    w->id = USHORT(id);
    w->hwndOwner = owner ? owner->hwnd : NULLHANDLE;
    w->x = x;
    w->y = y;
    // Rounds the byte count up to whole slots: 6 bytes give (6 + 3) / 4 = 2 slots, all zero.
    w->words.assign((cls->cbWindowData + 3) / 4, 0);
    if (pszName) w->text = pszName;
    w->queue = q;
    if (!AllocHandle(w)) {
        delete w;
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    LinkAt(parent, w, hwndInsertBehind);
    const HWND hwnd = w->hwnd;

    // During WM_CREATE the window's own cx and cy are still 0; the size asked for is found only in
    // this structure. The window is already linked and has its handle, so the handler can create
    // children in it.
    CREATESTRUCT cs{pPresParams,
                    pCtlData,
                    id,
                    hwndInsertBehind,
                    w->hwndOwner,
                    cy,
                    cx,
                    y,
                    x,
                    w->style,
                    const_cast<PSZ>(pszName),
                    const_cast<PSZ>(pszClass),
                    parent->hwnd};
    if (Send(w, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs))) {
        // The window refused to be created.
        WinDestroyWindow(hwnd);
        return NULLHANDLE;
    }
    // A handler may destroy the window, so the pointer is fetched again after each message before
    // it is used.
    if (!(w = Find(hwnd))) return NULLHANDLE;
    w->createDone = true;
    if (cx != 0 || cy != 0) {
        w->cx = cx;
        w->cy = cy;
        Send(w, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(cx, cy));
        if (!(w = Find(hwnd))) return NULLHANDLE;
    }
    if (IsShown(w)) InvalidateWindowRect(w, nullptr, true);
    // A frame lays itself out again when a frame control or its client arrives.
    if (IsFrame(w->parent) && id >= FID_SYSMENU && id <= FID_CLIENT && w->parent->cx > 0) {
        Send(w->parent, WM_UPDATEFRAME, nullptr, nullptr);
        if (!Find(hwnd)) return NULLHANDLE;
    }
    return hwnd;
}

PMAPI BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (w == Desktop() || w == ObjectWindow()) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    // Reached when a handler destroys a window whose teardown is already running.
    if (w->destroying) return TRUE;
    // A frame takes the windows it owns with it (its dialogs, its pop-up menus).
    if (IsFrame(w)) {
        // Gathered first, because destroying a window changes the child lists being walked.
        // Windows inside w are left out, since they go with its own subtree.
        std::vector<HWND> owned;
        for (Window* root : {Desktop(), ObjectWindow()})
            for (Window* c : root->children)
                if (c->hwndOwner == hwnd && !IsDescendant(c, w)) owned.push_back(c->hwnd);
        for (HWND h : owned) WinDestroyWindow(h);
        if (!(w = Find(hwnd))) return TRUE;
    }
    if (IsShown(w)) {
        POINTL o = ScreenOrigin(w);
        // The area is worked out while the window is still linked, and the window is hidden before
        // invalidating, so that what lies beneath gets repainted.
        w->style &= ~WS_VISIBLE;
        InvalidateScreenRect(RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy});
    }
    MarkDestroying(w);
    FocusLost(w);
    SendDestroy(hwnd);
    // Handlers of WM_DESTROY ran in between, so the record is looked up again before it is
    // unlinked and freed.
    if (!(w = Find(hwnd))) return TRUE;
    Unlink(w);
    Free(w);
    return TRUE;
}
