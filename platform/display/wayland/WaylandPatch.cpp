/*
 * Shows small screen changes in a sub-surface laid over the window, so the window's own buffer
 * stays untouched. Show widens the area already shown by the new rectangles, fills an idle buffer
 * from the window's pixels and the screen, and commits the sub-surface before the window. Hide
 * only queues the removal, which the caller's next commit of the window completes.
 */
#include "WaylandPatch.h"

#include <algorithm>
#include <cstring>

#include "WaylandClient.h"

namespace pm::display::wayland {
namespace {

// An empty a gives b as it is, so a hidden patch's zero rectangle does not pull the area to the
// corner.
RECTL Union(const RECTL& a, const RECTL& b) {
    if (a.xLeft >= a.xRight || a.yBottom >= a.yTop) return b;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
                 std::max(a.yTop, b.yTop)};
}

}  // namespace

uint64_t WindowPatch::Show(const PatchTarget& to, const std::vector<RECTL>& changed) {
    RECTL area = screenRect_;
    for (const RECTL& r : changed) area = Union(area, r);
    const WindowRect at = WindowRectOf(to.screen, to.place, to.below, area);
    // On whole units of the window: the sub-surface is placed in them.
    const int unit = to.unit;
    // Rounded outwards: at unit 2, columns 5 to 11 become 4 to 12, cut at the buffer's edge.
    const int x0 = at.x / unit * unit, y0 = at.y / unit * unit;
    const int x1 = std::min(to.below.cx, (at.x + at.cx + unit - 1) / unit * unit);
    const int y1 = std::min(to.below.cy, (at.y + at.cy + unit - 1) / unit * unit);
    // A 400 x 300 buffer allows 60000 pixels, half of it, well under kMaxPixels.
    const int64_t most = std::min<int64_t>(kMaxPixels, int64_t(to.below.cx) * to.below.cy / 2);
    if (x1 <= x0 || y1 <= y0 || int64_t(x1 - x0) * (y1 - y0) > most) return 0;
    Buffer* use = !buffers_[0].busy ? &buffers_[0] : !buffers_[1].busy ? &buffers_[1] : nullptr;
    if (!use) return 0;
    if (!use->buffer || use->pixels.cx != x1 - x0 || use->pixels.cy != y1 - y0)
        if (!CreateBuffer(to.shm, *use, x1 - x0, y1 - y0)) return 0;
    // What the buffer below shows there, then the screen as it is now.
    for (int y = y0; y < y1; ++y) std::memcpy(use->pixels.Row(y - y0), to.below.Row(y) + x0, size_t(x1 - x0) * 4);
    // Window rows run down from the top, the surface's rows up from the bottom, hence the flip.
    for (int wy = at.y; wy < at.y + at.cy; ++wy)
        ScaleRow(to.place, to.screen.Row(to.screen.height - 1 - to.place.ScreenRow(wy)), at.x, at.x + at.cx,
                 use->pixels.Row(wy - y0) + (at.x - x0));
    if (!surface_) {
        surface_ = wl_compositor_create_surface(to.compositor);
        sub_ = wl_subcompositor_get_subsurface(to.subcompositor, surface_, to.window);
        // Input goes through it to the window.
        wl_region* none = wl_compositor_create_region(to.compositor);
        wl_surface_set_input_region(surface_, none);
        wl_region_destroy(none);
    }
    wl_subsurface_set_position(sub_, x0 / unit, y0 / unit);
    wl_surface_set_buffer_scale(surface_, unit);
    wl_surface_attach(surface_, use->buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, x1 - x0, y1 - y0);
    wl_surface_commit(surface_);
    // A sub-surface's new state shows with its parent's next commit.
    wl_surface_commit(to.window);
    // Keeps the next Show from drawing into pixels the compositor may still read.
    use->busy = true;
    shown_ = true;
    screenRect_ = area;
    return uint64_t(x1 - x0) * uint64_t(y1 - y0);
}

void WindowPatch::Hide() {
    if (!shown_) return;
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
    shown_ = false;
    // Emptied so that the next Show starts from its own changes alone.
    screenRect_ = RECTL{0, 0, 0, 0};
}

void WindowPatch::DropIdleBuffers() {
    for (Buffer& b : buffers_)
        if (b.buffer && !b.busy) DestroyBuffer(b);
}

void WindowPatch::Close() {
    for (Buffer& b : buffers_) DestroyBuffer(b);
    // The sub-surface goes before the surface it gives a role to.
    if (sub_) wl_subsurface_destroy(sub_);
    if (surface_) wl_surface_destroy(surface_);
    *this = WindowPatch();
}

}  // namespace pm::display::wayland
