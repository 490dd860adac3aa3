// The pointer's shape over the Wayland window: the system pointers as the
// cursor theme's images (XCURSOR_THEME and XCURSOR_SIZE, else the theme
// libwayland-cursor falls back to), loaded through libwayland-cursor.so.0
// when first shown. The window sets the shape on its cursor surface each time
// the pointer enters it, and at once when the program changes it.
#pragma once

#include <cstdint>
#include <string>

#include "os2def.h"

struct wl_compositor;
struct wl_pointer;
struct wl_shm;
struct wl_surface;

namespace pm::display::wayland {

class WaylandCursor {
public:
    // The system pointer to show (SPTR_*; 0 hides the pointer).
    void SetShape(LONG iptr) { shape_ = iptr; }
    LONG Shape() const { return shape_; }
    // Shows the shape on the pointer that entered the window with serial;
    // false with a message when the cursor library or theme is missing.
    bool Show(wl_compositor* compositor, wl_shm* shm, wl_pointer* pointer, uint32_t serial, std::string* error);
    // Lets the theme and the cursor surface go, before the connection closes.
    void Close();

private:
    LONG shape_ = 1;  // SPTR_ARROW
    void* theme_ = nullptr;
    wl_surface* surface_ = nullptr;
};

}  // namespace pm::display::wayland
