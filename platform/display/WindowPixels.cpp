/*
 * Carries pels from the screen surface, whose row 0 is the bottom, to window pixels, whose row 0
 * is the top, with the placement giving scale and offset. NarrowDamage reads the window's pixels
 * to cut a damaged rectangle down to what differs; DrawScreenRect then overwrites those pixels, so
 * narrowing has to come first, while they still hold the old picture. Both clip to the screen, and
 * drawing clips to the window as well.
 */
#include "WindowPixels.h"

#include <algorithm>
#include <cstring>

namespace pm::display {
namespace {

// Columns [*x0, *x1) of screen row y (PM coordinates) whose pels differ from
// what the window shows; false when the whole span is shown already.
bool ChangedSpan(const gpi::Surface& screen, const Placement& place, const WindowPixels& shown, int y, int* x0,
                 int* x1) {
    const int scale = place.Scale();
    const gpi::Pixel* src = screen.Row(y);
    // The topmost window row of the block that shows row y. With height 480, scale 2 and place.y
    // 10, row 0 starts at window row 10 + 479 * 2 = 968. One pixel a block is compared, which is
    // enough because drawing fills a block with a single pel.
    const uint32_t* line = shown.Row(place.y + (screen.height - 1 - y) * scale) + place.x;
    int a = *x0, b = *x1;
    if (scale == 1) {
        // Most rows of a damaged rectangle are as they were: one fast compare says so.
        if (std::memcmp(src + a, line + a, size_t(b - a) * sizeof(uint32_t)) == 0) return false;
        while (a < b && src[a] == line[a]) ++a;
        while (b > a && src[b - 1] == line[b - 1]) --b;
    } else {
        while (a < b && src[a] == line[size_t(a) * size_t(scale)]) ++a;
        while (b > a && src[b - 1] == line[size_t(b - 1) * size_t(scale)]) --b;
    }
    *x0 = a;
    *x1 = b;
    // When scaled, an unchanged row ends with a equal to b, as no compare above has returned
    // early.
    return a < b;
}

}  // namespace

void ScaleRow(const Placement& place, const gpi::Pixel* src, int x0, int x1, uint32_t* dst) {
    const int scale = place.Scale();
    if (scale == 1) {
        std::memcpy(dst, src + place.ScreenColumn(x0), size_t(x1 - x0) * sizeof(uint32_t));
    } else if (scale > 1) {
        int x = x0;
        // With place.x 10 and scale 3, pixels [11, 18) take two from column 0, three from column 1
        // and two from column 2.
        for (int col = place.ScreenColumn(x0); x < x1; ++col) {
            // The first block may be cut by the rectangle's left edge.
            const int end = std::min(x1, place.x + (col + 1) * scale);
            for (const uint32_t pel = src[col]; x < end; ++x) *dst++ = pel;
        }
    } else {
        for (int x = x0; x < x1; ++x) *dst++ = src[place.ScreenColumn(x)];
    }
}

WindowRect WindowRectOf(const gpi::Surface& screen, const Placement& place, const WindowPixels& window,
                        const RECTL& r) {
    const int x0 = std::max<LONG>(r.xLeft, 0), x1 = std::min<LONG>(r.xRight, screen.width);
    const int y0 = std::max<LONG>(r.yBottom, 0), y1 = std::min<LONG>(r.yTop, screen.height);
    if (x0 >= x1 || y0 >= y1) return WindowRect{};
    int wx0, wx1, wy0, wy1;
    place.WindowColumns(x0, x1, &wx0, &wx1);
    // Flipping swaps the ends: with height 480, PM rows [0, 10) are rows [470, 480) from the top.
    place.WindowRows(screen.height - y1, screen.height - y0, &wy0, &wy1);  // the window is top row first
    wx0 = std::max(wx0, 0), wx1 = std::min(wx1, window.cx);
    wy0 = std::max(wy0, 0), wy1 = std::min(wy1, window.cy);
    if (wx0 >= wx1 || wy0 >= wy1) return WindowRect{};
    return WindowRect{wx0, wy0, wx1 - wx0, wy1 - wy0};
}

WindowRect DrawScreenRect(const gpi::Surface& screen, const Placement& place, const WindowPixels& window,
                          const RECTL& r) {
    const WindowRect at = WindowRectOf(screen, place, window, r);
    const size_t bytes = size_t(at.cx) * sizeof(uint32_t);
    // Top down, so row wy - 1 already holds its new pels when wy copies it. The first row is
    // always scaled, since the row above the rectangle is not drawn here and may be out of date.
    for (int wy = at.y; wy < at.y + at.cy; ++wy) {
        uint32_t* dst = window.Row(wy) + at.x;
        // The next window row of the same screen row: a copy of the last.
        if (wy > at.y && place.ScreenRow(wy) == place.ScreenRow(wy - 1))
            std::memcpy(dst, window.Row(wy - 1) + at.x, bytes);
        else
            ScaleRow(place, screen.Row(screen.height - 1 - place.ScreenRow(wy)), at.x, at.x + at.cx, dst);
    }
    return at;
}

void NarrowDamage(const gpi::Surface& screen, const Placement& place, const WindowPixels& shown, const RECTL& r,
                  std::vector<RECTL>* out) {
    const int x0 = std::max<LONG>(r.xLeft, 0), x1 = std::min<LONG>(r.xRight, screen.width);
    const int y0 = std::max<LONG>(r.yBottom, 0), y1 = std::min<LONG>(r.yTop, screen.height);
    if (x0 >= x1 || y0 >= y1) return;
    if (place.Scale() < 1) {
        out->push_back(RECTL{x0, y0, x1, y1});
        return;
    }
    // Rows this close together go in one band: fewer, slightly larger copies.
    constexpr int kGap = 4;
    // A band with yTop equal to yBottom means none is open yet.
    RECTL band{0, 0, 0, 0};
    int lastChanged = -kGap - 1;
    for (int y = y0; y < y1; ++y) {
        int a = x0, b = x1;
        if (!ChangedSpan(screen, place, shown, y, &a, &b)) continue;
        // Changed rows 10 and 14 share a band, 10 and 15 do not. The band widens to hold the spans
        // of all its rows.
        if (band.yTop > band.yBottom && y - lastChanged <= kGap) {
            band.xLeft = std::min<LONG>(band.xLeft, a);
            band.xRight = std::max<LONG>(band.xRight, b);
            band.yTop = y + 1;
        } else {
            if (band.yTop > band.yBottom) out->push_back(band);
            band = RECTL{a, y, b, y + 1};
        }
        lastChanged = y;
    }
    // The loop appends a band only when a later one starts, so the last is still open here.
    if (band.yTop > band.yBottom) out->push_back(band);
}

void FillMargins(const Placement& place, const WindowPixels& window, uint32_t colour) {
    for (int y = 0; y < window.cy; ++y) {
        uint32_t* row = window.Row(y);
        if (y < place.y || y >= place.y + place.cy) {
            std::fill(row, row + window.cx, colour);
            continue;
        }
        std::fill(row, row + std::min(place.x, window.cx), colour);
        // The clamp leaves nothing to fill when the screen reaches past the right edge. In a
        // window 1000 wide, a screen 800 wide at x 100 gets [0, 100) and [900, 1000) filled.
        std::fill(row + std::clamp(place.x + place.cx, 0, window.cx), row + window.cx, colour);
    }
}

}  // namespace pm::display
