// The window tree: parents, children in z-order, owners, ids, and the
// queries on them.
#include <unistd.h>

#include <algorithm>

#include "Core.h"
#include "win/PrivateMessages.h"

namespace pm::win {

// Keeps the tree as a parent pointer and a list of children in each window, where the front of the
// list is the top of the z-order. Unlink and LinkAt change both sides together, and a linked
// window must go through Unlink before LinkAt places it again. The API functions turn a handle
// into a window record first, then walk parents or children with the small helpers. Window data is
// reached through WordSlot, which the pointer, ULONG and USHORT calls share, so they see the same
// slots.
bool IsDescendant(const Window* w, const Window* ancestor) {
    for (; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

// Climbs until the next parent is the desktop. The desktop itself, or a window whose chain never
// meets the desktop, gives null.
Window* TopLevelOf(Window* w) {
    Window* desktop = Desktop();
    while (w && w->parent && w->parent != desktop) w = w->parent;
    return (w && w->parent == desktop) ? w : nullptr;
}

// Does nothing for a window without a parent. The window's own children stay attached, so a whole
// subtree moves with it.
void Unlink(Window* w) {
    if (!w->parent) return;
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    w->parent = nullptr;
}

// With children A, B, C, inserting behind B gives A, B, w, C. The caller must have unlinked w,
// because an old entry is not removed here.
void LinkAt(Window* parent, Window* w, HWND hwndInsertBehind) {
    auto& sib = parent->children;
    w->parent = parent;
    auto at = sib.begin();
    if (hwndInsertBehind == HWND_BOTTOM) {
        at = sib.end();
    } else if (hwndInsertBehind != HWND_TOP) {
        // A handle that is not among these children leaves the position at the front, so the
        // window lands on top.
        auto it = std::find(sib.begin(), sib.end(), Find(hwndInsertBehind));
        if (it != sib.end()) at = it + 1;
    }
    sib.insert(at, w);
    // Bottom-most windows stay behind the others whatever was asked. If B is bottom-most,
    // inserting w at the bottom of A, B first gives A, B, w and then A, w, B. The stable form
    // keeps the order within both groups.
    std::stable_partition(sib.begin(), sib.end(), [](const Window* c) { return !c->bottomMost; });
}

// Positions are relative to the parent, so they add up along the chain. A window at (10, 20) in a
// parent at (100, 50), itself on a desktop at (0, 0), gives (110, 70).
POINTL ScreenOrigin(const Window* w) {
    POINTL p{0, 0};
    for (; w; w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

// One hidden ancestor hides the whole subtree, though the windows below keep their own WS_VISIBLE
// bit.
bool IsShown(const Window* w) {
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// The owner is stored as a handle and looked up at each use, so an owner that is gone gives null
// and not a stale pointer.
Window* OwnerOf(const Window* w) { return w->hwndOwner ? Find(w->hwndOwner) : nullptr; }

// Looks at direct children only. If two share an id, the one higher in the z-order wins.
Window* ChildWithId(const Window* parent, USHORT id) {
    for (Window* c : parent->children)
        if (c->id == id) return c;
    return nullptr;
}

namespace {

// A delta of +1 steps down the z-order and -1 steps up. Past either end the result is null.
Window* Sibling(Window* w, int delta) {
    if (!w->parent) return nullptr;
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    if (it == sib.end()) return nullptr;
    const ptrdiff_t i = (it - sib.begin()) + delta;
    return (i >= 0 && i < ptrdiff_t(sib.size())) ? sib[size_t(i)] : nullptr;
}

// The point is relative to w. Children are tried from the top down, so the first hit is the one
// seen at that point. Right and upper edges are excluded: x 10 with cx 5 covers 10 to 14.
Window* ChildAt(Window* w, POINTL p, bool deep) {
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        if (p.x >= c->x && p.x < c->x + c->cx && p.y >= c->y && p.y < c->y + c->cy) {
            if (!deep) return c;
            // The recursion expects coordinates relative to the child, so its position is taken
            // off first.
            POINTL q{p.x - c->x, p.y - c->y};
            Window* inner = ChildAt(c, q, true);
            return inner ? inner : c;
        }
    }
    return nullptr;
}

// Window words: each 4 bytes of a class's window data is one pointer-sized
// slot, so QWL_USER (offset 0) holds a whole pointer and offset 4 is the next slot.
uintptr_t* WordSlot(Window* w, LONG index, size_t width) {
    // The limit is the rounded-up slot storage. With two slots (8 bytes), index 4 with width 4
    // fits, while index 6 with width 4 would end at 10 and is refused. Negative indexes are caught
    // before the cast makes them huge.
    if (index < 0 || size_t(index) + width > w->words.size() * 4) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return nullptr;
    }
    return &w->words[size_t(index) / 4];
}

}  // namespace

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
        // The walk starts at the top-level window around w and skips siblings that are hidden or
        // not frames.
        Window* top = TopLevelOf(w);
        for (Window* s = top ? Sibling(top, cmd == QW_NEXTTOP ? 1 : -1) : nullptr; s;
             s = Sibling(s, cmd == QW_NEXTTOP ? 1 : -1))
            if (IsFrame(s) && (s->style & WS_VISIBLE)) {
                r = s;
                break;
            }
        break;
    }
    // If the owner is a client inside a frame next to w, the walk goes from the client to that
    // frame and returns it. If no ancestor shares w's parent, the result is null.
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
    // Ids are 16 bits wide, so 0x10005 looks for child 5.
    Window* c = ChildWithId(p, USHORT(id));
    return c ? c->hwnd : NULLHANDLE;
}

PMAPI HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
    Window* w = Check(hwnd);
    if (!w || !pptl) return NULLHANDLE;
    // Children are tested before the window's own bounds, so a child that sticks out of its parent
    // can still be hit.
    if (Window* c = ChildAt(w, *pptl, fChildren != FALSE)) return c->hwnd;
    if (pptl->x >= 0 && pptl->y >= 0 && pptl->x < w->cx && pptl->y < w->cy) return w->hwnd;
    return NULLHANDLE;
}

PMAPI BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
    Window* w = Check(hwnd);
    Window* p = w ? Check(hwndNewParent) : nullptr;
    if (!w || !p) return FALSE;
    // IsDescendant also counts the window itself. Linking a window under itself or under its own
    // descendant would close a loop, and the parent walks would never end.
    if (w == Desktop() || w == ObjectWindow() || IsDescendant(p, w)) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (p == w->parent) return TRUE;
    const bool shown = IsShown(w);
    if (shown && fRedraw) {
        // The old area must be worked out before Unlink, while the parent chain still leads to the
        // old place.
        POINTL o = ScreenOrigin(w);
        InvalidateScreenRect(RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy});
    }
    Unlink(w);
    // The window goes on top of its new siblings. Its x and y are kept and now count from the new
    // parent.
    LinkAt(p, w, HWND_TOP);
    // Visibility is asked again because the new parent chain may be hidden where the old one was
    // not.
    if (IsShown(w) && fRedraw) InvalidateWindowRect(w, nullptr, true);
    return TRUE;
}

PMAPI BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (hwndNewOwner != NULLHANDLE) {
        Window* o = Check(hwndNewOwner);
        if (!o) return FALSE;
        hwndNewOwner = o->hwnd;
    }
    w->hwndOwner = hwndNewOwner;
    return TRUE;
}

PMAPI BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent) {
    Window* w = Check(hwnd);
    Window* p = w ? Check(hwndParent) : nullptr;
    // IsDescendant would say yes for a window and itself, so that case is ruled out first.
    if (!w || !p || w == p) return FALSE;
    return IsDescendant(w, p) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
    Window* w = Find(hwnd);
    // During WM_DESTROY the handle still resolves, but the window already counts as gone.
    return (w && !w->destroying) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
    Window* w = Check(hwnd);
    return (w && IsShown(w)) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
    Window* w = Check(hwnd);
    // Looks only at the window's own bit; a disabled parent makes no difference here.
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

PMAPI BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    const bool wasEnabled = !(w->style & WS_DISABLED);
    // WM_ENABLE is sent only for a real change. The style is updated before the message, so the
    // handler already sees the new state.
    if (wasEnabled == (fEnable != FALSE)) return TRUE;
    if (fEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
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
    // The old procedure is returned so that the new one can pass messages on to it.
    PFNWP old = w->pfn;
    w->pfn = pfnwp;
    return old;
}

PMAPI BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (index == QWP_PFNWP) {
        if (!p) return FALSE;
        w->pfn = reinterpret_cast<PFNWP>(p);
        return TRUE;
    }
    // The width of 4 is the offset range used up in window data, while the write fills the whole
    // pointer-sized slot.
    uintptr_t* slot = WordSlot(w, index, 4);
    if (!slot) return FALSE;
    *slot = reinterpret_cast<uintptr_t>(p);
    return TRUE;
}

PMAPI PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
    Window* w = Check(hwnd);
    if (!w) return nullptr;
    if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->pfn);
    uintptr_t* slot = WordSlot(w, index, 4);
    return slot ? reinterpret_cast<PVOID>(*slot) : nullptr;
}

PMAPI BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (index == QWL_STYLE) {
        // Only the stored bits change here; no message is sent and nothing is repainted.
        w->style = ul;
        return TRUE;
    }
    if (index == QWL_HWNDFOCUSSAVE && IsFrame(w)) {
        w->hwndLastFocus = HWND(ul);
        return TRUE;
    }
    if (index == kQwlHelpInstance) {
        w->hwndHelp = HWND(ul);
        return TRUE;
    }
    if (index < 0) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    uintptr_t* slot = WordSlot(w, index, 4);
    if (!slot) return FALSE;
    *slot = ul;
    return TRUE;
}

PMAPI ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* w = Check(hwnd);
    if (!w) return 0;
    switch (index) {
    case QWL_STYLE: return w->style;
    case QWL_HMQ: return w->queue ? w->queue->hmq : NULLHANDLE;
    case QWS_ID: return w->id;
    case QWL_HWNDFOCUSSAVE:
        // Saved handles are looked up on reading, so a window destroyed since then reads as
        // NULLHANDLE.
        if (IsFrame(w)) return Find(w->hwndLastFocus) ? w->hwndLastFocus : NULLHANDLE;
        break;
    case kQwlHelpInstance: return Find(w->hwndHelp) ? w->hwndHelp : NULLHANDLE;
    default: break;
    }
    if (index < 0) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    uintptr_t* slot = WordSlot(w, index, 4);
    return slot ? ULONG(*slot) : 0;
}

PMAPI BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    if (index < 0) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    uintptr_t* slot = WordSlot(w, index, 2);
    if (!slot) return FALSE;
    // Two USHORTs share the low 32 bits of a slot. Index 6 is slot 1 with a shift of 16, so bits
    // 16 to 31 are replaced and the rest are kept.
    const unsigned shift = (unsigned(index) % 4) * 8;
    *slot = (*slot & ~(uintptr_t(0xFFFF) << shift)) | (uintptr_t(us) << shift);
    return TRUE;
}

PMAPI USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = Check(hwnd);
    if (!w) return 0;
    if (index == QWS_ID) return w->id;
    if (index < 0) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    uintptr_t* slot = WordSlot(w, index, 2);
    return slot ? USHORT(*slot >> ((unsigned(index) % 4) * 8)) : 0;
}

PMAPI BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    // Bits outside the mask keep their old value: old 0x0F, data 0x30 and mask 0x3C give 0x03 |
    // 0x30 = 0x33.
    const ULONG old = WinQueryWindowULong(hwnd, index);
    return WinSetWindowULong(hwnd, index, (old & ~flMask) | (flData & flMask));
}
