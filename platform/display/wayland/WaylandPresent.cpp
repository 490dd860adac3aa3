// Presenting the screen in the Wayland window: each time the message loop
// goes idle, what changed is drawn into a buffer and handed to the
// compositor (the top of WaylandDisplay.cpp).
//
// The buffer last shown is complete. It is drawn into again once the
// compositor gives it back (wl_buffer.release); a compositor that keeps it
// while it shows it gets a second buffer, which lacks what was drawn into
// the first since it was shown itself: those rectangles are copied across
// before it is drawn into. The second buffer is let go once the window has
// been still for a second. Making it again (8 MB of fresh pages at
// 1920 x 1080) would cost the next change several milliseconds, so a small
// change then goes to a patch instead: a sub-surface over the window whose
// small buffer shows what changed since the buffer below was shown. Once
// the window is still again, the patch is merged into a whole buffer (no
// key waits for that) and hidden.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "../WindowPixels.h"
#include "WaylandState.h"
#include "display/Display.h"
#include "gpi/Color.h"
#include "pmgpi.h"
#include "pmwin.h"

namespace pm::display::wayland {
namespace {

// How long the second buffer outlives the last change shown.
constexpr auto kSpareLifetime = std::chrono::seconds(1);
// More rectangles than this missing from a buffer: it is copied whole.
constexpr size_t kMaxMissing = 16;

WindowPixels& FrontPixels() { return g.buffers[g.front].pixels; }

}  // namespace

// A window left alone keeps one buffer: the other one, which only a
// compositor that holds the buffer shown needs, goes once the window has
// shown nothing new for kSpareLifetime (it is made again, whole, when next
// needed).
void ReleaseSpare() {
    if (g.front < 0 || Clock::now() - g.lastPresent < kSpareLifetime) return;
    if (g.patch.Shown()) {
        // Still again: the patch goes into a whole buffer, and is hidden.
        g.merging = true;
        Present();
        g.merging = false;
        return;
    }
    Buffer& spare = g.buffers[g.front == 0 ? 1 : 0];
    if (spare.buffer && !spare.busy) DestroyBuffer(spare);
    g.patch.DropIdleBuffers();
}

namespace {

// Shows the changed screen rectangles in the patch over the window; false
// when it cannot (see WindowPatch::Show), at a fractional scale, or without
// sub-surfaces.
bool PresentPatch(const std::vector<RECTL>& changed) {
    if (!g.subcompositor || g.redraw || g.place.Scale() < 1 || g.pixelsPerUnit != std::floor(g.pixelsPerUnit))
        return false;
    const uint64_t pixels = g.patch.Show(
        {g.compositor, g.subcompositor, g.shm, g.surface, FrontPixels(), Screen(), g.place, int(g.pixelsPerUnit)},
        changed);
    if (pixels == 0) return false;
    wl_display_flush(g.display);
    g.lastPresent = Clock::now();
    ++g.counts.updates;
    ++g.counts.patches;
    ++g.counts.rects;
    g.counts.pixels += pixels;
    return true;
}

// Brings buffer b up to the one last shown.
void CatchUp(Buffer& b) {
    if (g.front < 0 || &b == &g.buffers[g.front]) return;
    const WindowPixels& from = FrontPixels();
    auto copy = [&](const WindowRect& r) {
        for (int y = r.y; y < r.y + r.cy; ++y) std::memcpy(b.pixels.Row(y) + r.x, from.Row(y) + r.x, size_t(r.cx) * 4);
    };
    if (b.stale)
        copy(WindowRect{0, 0, from.cx, from.cy});
    else
        for (const WindowRect& r : b.missing) copy(r);
    b.missing.clear();
    b.stale = false;
}

uint32_t MarginColour() {
    gpi::Pixel pel = 0xFF000000u;
    gpi::ResolveColor(SYSCLR_BACKGROUND, false, gpi::ColorRole::Background, &pel);
    return pel & 0xFFFFFFu;
}

}  // namespace

void Present() {
    if (!g.surface || !g.configured || g.lost || std::this_thread::get_id() != g.thread) return;
    const double ppu = PixelsPerUnit();
    const int cx = int(std::lround(g.windowCx * ppu)), cy = int(std::lround(g.windowCy * ppu));
    if (g.front < 0 || g.buffers[g.front].pixels.cx != cx || g.buffers[g.front].pixels.cy != cy) {
        // A new size: new buffers, the screen placed in them anew.
        DestroyBuffer(g.buffers[1]);
        if (!CreateBuffer(g.shm, g.buffers[0], cx, cy)) {
            std::fprintf(stderr, "pm: no memory for the window's pixels (%d x %d)\n", cx, cy);
            return;
        }
        g.front = -1;
        g.place = PlaceScreen(g.screenCx, g.screenCy, cx, cy);
        g.pixelsPerUnit = ppu;
        if (ppu != std::floor(ppu)) {
            // The buffer is the output's pixels; the window's size is said apart.
            if (!g.viewport) g.viewport = wp_viewporter_get_viewport(g.viewporter, g.surface);
            wp_viewport_set_destination(g.viewport, g.windowCx, g.windowCy);
            wl_surface_set_buffer_scale(g.surface, 1);
        } else {
            if (g.viewport) wp_viewport_destroy(g.viewport);
            g.viewport = nullptr;
            wl_surface_set_buffer_scale(g.surface, int(ppu));
        }
        g.redraw = true;
    }
    TakeDamageRects(&g.damage);
    // A patch to merge is drawn into the whole buffer as it shows.
    if (g.merging && g.patch.Shown()) g.damage.push_back(g.patch.ScreenRect());
    if (g.damage.empty() && !g.redraw) return;
    const gpi::Surface& screen = Screen();
    g.changed.clear();
    if (!g.redraw)
        for (const RECTL& r : g.damage) {
            NarrowDamage(screen, g.place, FrontPixels(), r, &g.changed);
            // The buffer below is not what the patch shows: what changes
            // under the patch is taken whole, as it may change back to what
            // the buffer below has.
            if (g.patch.Shown()) {
                const RECTL& p = g.patch.ScreenRect();
                const RECTL under{std::max(r.xLeft, p.xLeft), std::max(r.yBottom, p.yBottom),
                                  std::min(r.xRight, p.xRight), std::min(r.yTop, p.yTop)};
                if (under.xLeft < under.xRight && under.yBottom < under.yTop) g.changed.push_back(under);
            }
        }
    if (!g.redraw && g.changed.empty()) return;
    // The buffer shown, once the compositor has let go of it (it is
    // complete); else the other one, made when first needed.
    Buffer* back = nullptr;
    if (g.front >= 0 && !g.buffers[g.front].busy) {
        back = &g.buffers[g.front];
    } else {
        Buffer& other = g.buffers[g.front == 0 ? 1 : 0];
        // Rather than the other buffer made again on the way to the pels,
        // a small change shows in the patch.
        if (!other.buffer && !g.merging && PresentPatch(g.changed)) return;
        if (!other.busy) {
            if (!other.buffer && !CreateBuffer(g.shm, other, cx, cy)) {
                std::fprintf(stderr, "pm: no memory for the window's pixels (%d x %d)\n", cx, cy);
                return;
            }
            back = &other;
        }
    }
    if (!back) {
        // The compositor still reads both: the change waits for one of them.
        for (const RECTL& r : g.changed) Damage(r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom);
        g.awaitRelease = true;
        return;
    }
    g.awaitRelease = false;
    std::vector<WindowRect> sent;
    if (g.redraw) {
        FillMargins(g.place, back->pixels, MarginColour());
        DrawScreenRect(screen, g.place, back->pixels, RECTL{0, 0, g.screenCx, g.screenCy});
        sent.push_back(WindowRect{0, 0, cx, cy});
        back->missing.clear();
        back->stale = false;
    } else {
        CatchUp(*back);
        for (const RECTL& r : g.changed)
            if (const WindowRect at = DrawScreenRect(screen, g.place, back->pixels, r); at.cx > 0 && at.cy > 0)
                sent.push_back(at);
    }
    // The other buffer lacks what was drawn.
    for (Buffer& b : g.buffers) {
        if (&b == back || !b.buffer) continue;
        b.missing.insert(b.missing.end(), sent.begin(), sent.end());
        if (g.redraw || b.missing.size() > kMaxMissing) b.stale = true;
    }
    g.redraw = false;
    g.patch.Hide();
    wl_surface_attach(g.surface, back->buffer, 0, 0);
    for (const WindowRect& r : sent) wl_surface_damage_buffer(g.surface, r.x, r.y, r.cx, r.cy);
    wl_surface_commit(g.surface);
    wl_display_flush(g.display);
    back->busy = true;
    g.front = int(back - g.buffers);
    g.lastPresent = Clock::now();
    ++g.counts.updates;
    g.counts.rects += sent.size();
    for (const WindowRect& r : sent) g.counts.pixels += uint64_t(r.cx) * uint64_t(r.cy);
}

void RedrawAll() { g.redraw = true; }

PresentCounts QueryPresentCounts() { return g.counts; }

Placement QueryPlacement() { return g.place; }

}  // namespace pm::display::wayland
