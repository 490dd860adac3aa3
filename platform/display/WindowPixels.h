// The screen drawn into a host window's 32-bit pixels (0x00RRGGBB, top row
// first) through a placement, and compared with what such pixels show. The
// X11 window and the Wayland window both draw this way; no host library.
#pragma once

#include <cstdint>
#include <vector>

#include "Placement.h"
#include "gpi/Surface.h"
#include "os2def.h"

namespace pm::display {

struct WindowPixels {
    uint32_t* data = nullptr;
    int cx = 0, cy = 0;
    int pitch = 0;  // bytes a row
    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(data) + size_t(y) * size_t(pitch));
    }
};

// A rectangle of window pixels: x, y its top-left corner.
struct WindowRect {
    int x = 0, y = 0, cx = 0, cy = 0;
};

// The window pixels [x0, x1) of window row y, from the screen row it shows.
void ScaleRow(const Placement& place, const gpi::Pixel* src, int x0, int x1, uint32_t* dst);

// The window pixels that show screen rectangle r (PM coordinates), clipped to
// the window; empty when none.
WindowRect WindowRectOf(const gpi::Surface& screen, const Placement& place, const WindowPixels& window, const RECTL& r);

// Draws screen rectangle r into the window's pixels; the window rectangle it
// covered.
WindowRect DrawScreenRect(const gpi::Surface& screen, const Placement& place, const WindowPixels& window,
                          const RECTL& r);

// Appends to out the bands of rows of the damaged screen rectangle r that
// differ from what the window's pixels show: a paint that redraws a whole
// list to change one row of it gives that row. A shrunk screen is given as
// damaged (its pels are not one to one with pixels).
void NarrowDamage(const gpi::Surface& screen, const Placement& place, const WindowPixels& shown, const RECTL& r,
                  std::vector<RECTL>* out);

// The parts of the window outside the screen, in one colour.
void FillMargins(const Placement& place, const WindowPixels& window, uint32_t colour);

}  // namespace pm::display
