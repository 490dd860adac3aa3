// A buffer of the Wayland window's pixels in shared memory (wl_shm,
// XRGB8888): what the window draws the screen into and hands the
// compositor, and whether the compositor is still reading it.
#pragma once

#include <cstddef>
#include <vector>

#include "../WindowPixels.h"

struct wl_buffer;
struct wl_shm;

namespace pm::display::wayland {

struct Buffer {
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    size_t size = 0;
    WindowPixels pixels;
    bool busy = false;                // the compositor reads it (attached, not yet released)
    bool stale = true;                // lacks everything: copied whole before use
    std::vector<WindowRect> missing;  // what it lacks of the buffer last shown
};

// Makes b a buffer of cx x cy pixels (what it was before goes); false when
// there is no memory. Its pages are all there at once.
bool CreateBuffer(wl_shm* shm, Buffer& b, int cx, int cy);
void DestroyBuffer(Buffer& b);

}  // namespace pm::display::wayland
