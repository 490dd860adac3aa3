// Painting. Each window keeps its invalid region; WM_PAINT comes for it when
// the queue has nothing else. A presentation space for a window draws only
// on the window's visible region: its rectangle clipped by its ancestors,
// less the siblings above it (always for top-level windows, else with
// WS_CLIPSIBLINGS) and less its children (WS_CLIPCHILDREN). Invalidating a
// parent without WS_CLIPCHILDREN invalidates its children too, so a parent
// that paints over them has them painted again afterwards.
#include "Paint.h"

#include <map>

#include "display/Display.h"
#include "gpi/PresentationSpace.h"
#include "Errors.h"
#include "Handles.h"
#include "MessageQueue.h"
#include "Queue.h"
#include "Tree.h"
#include "Window.h"

namespace pm::win {
namespace {

constexpr size_t kMaxInvalidRects = 32;  // beyond this a region becomes its bounding box

struct PaintRecord {
    HWND hwnd;
    RectList damage;  // screen rectangles handed to the display at the end
    bool ownPS;       // created here (WinBeginPaint without a PS, WinGetPS)
};

std::map<HPS, PaintRecord> g_paints;

RECTL ScreenRect(const Window* w) {
    const POINTL o = ScreenOrigin(w);
    return RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy};
}

RectList VisibleRegion(const Window* w) {
    if (!IsShown(w)) return {};
    RectList rgn{ScreenRect(w)};
    for (const Window* c = w; c->parent; c = c->parent) {
        const Window* p = c->parent;
        ClipToRect(rgn, ScreenRect(p));
        const bool clipSiblings = p == Desktop() || (c->style & WS_CLIPSIBLINGS);
        if (!clipSiblings) continue;
        for (const Window* s : p->children) {
            if (s == c) break;
            if (s->style & WS_VISIBLE) SubtractRect(rgn, ScreenRect(s));
        }
    }
    if (w->style & WS_CLIPCHILDREN)
        for (const Window* c : w->children)
            if (c->style & WS_VISIBLE) SubtractRect(rgn, ScreenRect(c));
    return rgn;
}

pm::gpi::PSTarget TargetFor(const Window* w, RectList visible) {
    pm::gpi::PSTarget t;
    t.surface = &display::Screen();
    t.origin = ScreenOrigin(w);
    t.visible = std::move(visible);
    t.hwnd = w->hwnd;
    return t;
}

Window* FindInvalid(Window* w, Queue* q, Window* filter) {
    if (!(w->style & WS_VISIBLE)) return nullptr;
    if (!w->invalid.empty() && w->queue == q && (!filter || IsDescendant(w, filter))) {
        if (IsShown(w)) return w;
        w->invalid.clear();
    }
    // Lower siblings paint before the ones above them.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* found = FindInvalid(*it, q, filter)) return found;
    return nullptr;
}

void DamageAll(const RectList& rects) {
    for (const RECTL& r : rects) display::Damage(r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

void PaintNow(Window* w) {
    const HWND hwnd = w->hwnd;
    std::vector<HWND> kids;
    if (!w->invalid.empty()) {
        Send(w, WM_PAINT, nullptr, nullptr);
        if (!(w = Find(hwnd))) return;
        w->invalid.clear();  // a procedure that did not validate is not asked again here
    }
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Window* c = Find(*it)) PaintNow(c);
}

}  // namespace

void InvalidateWindowRect(Window* w, const RECTL* rcl, bool includeChildren) {
    if (!IsShown(w)) return;
    RECTL r = rcl ? *rcl : RECTL{0, 0, w->cx, w->cy};
    if (!IntersectRect(r, RECTL{0, 0, w->cx, w->cy}, &r)) return;
    AddRect(w->invalid, r);
    if (w->invalid.size() > kMaxInvalidRects) w->invalid = RectList{BoundingRect(w->invalid)};
    if (includeChildren || !(w->style & WS_CLIPCHILDREN))
        for (Window* c : w->children) {
            const RECTL rc = OffsetRect(r, -c->x, -c->y);
            InvalidateWindowRect(c, &rc, includeChildren);
        }
}

void InvalidateScreenRect(const RECTL& rcl) {
    if (Window* d = Desktop()) InvalidateWindowRect(d, &rcl, true);
}

Window* FindPaintWindow(Queue* q, HWND hwndFilter) {
    Window* filter = hwndFilter ? Find(hwndFilter) : nullptr;
    if (hwndFilter && !filter) return nullptr;
    Window* d = Desktop();
    return d ? FindInvalid(d, q, filter) : nullptr;
}

void ForgetPaint(Window* w) { w->invalid.clear(); }

}  // namespace pm::win

using namespace pm::win;

PMAPI HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    Window* w = Check(hwnd);
    if (!w) return NULLHANDLE;
    RectList invalid = w->invalid;
    w->invalid.clear();
    const POINTL o = ScreenOrigin(w);
    RectList screenInvalid;
    for (const RECTL& r : invalid) screenInvalid.push_back(OffsetRect(r, o.x, o.y));
    RectList paint = IntersectRegions(VisibleRegion(w), screenInvalid);
    if (prclPaint) *prclPaint = BoundingRect(invalid);
    pm::gpi::PSTarget target = TargetFor(w, paint);
    HPS result = hps;
    if (hps) {
        if (!pm::gpi::RetargetPS(hps, target)) {
            SetError(PMERR_INVALID_PARAMETER);
            return NULLHANDLE;
        }
    } else {
        result = pm::gpi::CreatePS(target);
    }
    if (result) g_paints[result] = PaintRecord{hwnd, paint, hps == NULLHANDLE};
    return result;
}

PMAPI BOOL APIENTRY WinEndPaint(HPS hps) {
    auto it = g_paints.find(hps);
    if (it == g_paints.end()) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    PaintRecord rec = std::move(it->second);
    g_paints.erase(it);
    DamageAll(rec.damage);
    if (rec.ownPS) return pm::gpi::DestroyPS(hps) ? TRUE : FALSE;
    // A space the caller brought keeps drawing on the whole visible window.
    if (Window* w = Find(rec.hwnd)) pm::gpi::RetargetPS(hps, TargetFor(w, VisibleRegion(w)));
    return TRUE;
}

PMAPI HPS APIENTRY WinGetPS(HWND hwnd) {
    Window* w = Check(hwnd);
    if (!w) return NULLHANDLE;
    RectList visible = VisibleRegion(w);
    HPS hps = pm::gpi::CreatePS(TargetFor(w, visible));
    if (hps) g_paints[hps] = PaintRecord{w->hwnd, std::move(visible), true};
    return hps;
}

PMAPI BOOL APIENTRY WinReleasePS(HPS hps) { return WinEndPaint(hps); }

PMAPI BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
    Window* w = hwnd == NULLHANDLE ? Desktop() : Check(hwnd);
    if (!w) return FALSE;
    if (prcl && (prcl->xRight < prcl->xLeft || prcl->yTop < prcl->yBottom)) {
        SetError(PMERR_INV_RECT);
        return FALSE;
    }
    InvalidateWindowRect(w, prcl, fIncludeChildren != FALSE);
    std::lock_guard lock(g_lock);
    ++g_wakeCount;
    g_wake.notify_all();
    return TRUE;
}

PMAPI BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    PaintNow(w);
    return TRUE;
}
