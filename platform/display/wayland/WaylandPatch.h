// The patch over the Wayland window: a sub-surface with a small buffer of
// its own that shows the part of the screen that changed since the buffer
// below it was shown. The window uses it for a small change when its one
// buffer is held by the compositor and a second whole one would have to be
// made first (8 MB of fresh pages at 1920 x 1080, several milliseconds);
// once the window is still again, the window draws the patch's part into a
// whole buffer and hides the patch with the same commit.
#pragma once

#include <cstdint>
#include <vector>

#include "../Placement.h"
#include "WaylandBuffer.h"
#include "gpi/Surface.h"
#include "os2def.h"

struct wl_compositor;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
struct wl_shm;

namespace pm::display::wayland {

// What the patch is drawn for and placed on.
struct PatchTarget {
    wl_compositor* compositor;
    wl_subcompositor* subcompositor;
    wl_shm* shm;
    wl_surface* window;
    const WindowPixels& below;  // the window's buffer the compositor shows
    const gpi::Surface& screen;
    const Placement& place;
    int unit;  // the buffers' pixels to a unit of the window's size (whole)
};

class WindowPatch {
public:
    // The most pixels a patch covers (1 MB of buffer): a larger one costs
    // about as much to make as a whole buffer.
    static constexpr int64_t kMaxPixels = 256 * 1024;

    bool Shown() const { return shown_; }
    // The part of the screen it shows (PM coordinates), empty when hidden.
    const RECTL& ScreenRect() const { return screenRect_; }

    // Shows the changed screen rectangles, with what it shows already, as
    // the screen is now, and commits the window for it; the buffer pixels it
    // covers, or 0 when it cannot (too large for a patch: kMaxPixels or half
    // the window; both its buffers held; no memory).
    uint64_t Show(const PatchTarget& to, const std::vector<RECTL>& changed);
    // Hidden with the window's next commit.
    void Hide();
    // Its buffers that the compositor does not hold go.
    void DropIdleBuffers();
    void Close();

private:
    wl_surface* surface_ = nullptr;
    wl_subsurface* sub_ = nullptr;
    Buffer buffers_[2];
    bool shown_ = false;
    RECTL screenRect_{0, 0, 0, 0};
};

}  // namespace pm::display::wayland
