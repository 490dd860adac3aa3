// Pels onto a target, clipped to its visible rectangles and to the surface.
// Coordinates here are the surface's (screen) coordinates; the callers turn
// a space's coordinates into them by adding the target's origin.
#pragma once

#include <cstdint>

#include "gpi/PresentationSpace.h"

namespace pm::gpi {

// Calls fn(rect) for each part of r (exclusive right/top) that may be drawn.
template <typename Fn>
void ForEachVisiblePart(const PSTarget& t, const RECTL& r, Fn fn) {
    if (!t.surface) return;
    for (const RECTL& v : t.visible) {
        RECTL c{r.xLeft > v.xLeft ? r.xLeft : v.xLeft, r.yBottom > v.yBottom ? r.yBottom : v.yBottom,
                r.xRight < v.xRight ? r.xRight : v.xRight, r.yTop < v.yTop ? r.yTop : v.yTop};
        if (c.xLeft < 0) c.xLeft = 0;
        if (c.yBottom < 0) c.yBottom = 0;
        if (c.xRight > t.surface->width) c.xRight = t.surface->width;
        if (c.yTop > t.surface->height) c.yTop = t.surface->height;
        if (c.xLeft < c.xRight && c.yBottom < c.yTop) fn(c);
    }
}

bool IsPelVisible(const PSTarget& t, LONG x, LONG y);
void FillRect(const PSTarget& t, const RECTL& r, Pixel p);
void PutPel(const PSTarget& t, LONG x, LONG y, Pixel p);
// Mixes p over the pel with a coverage of 0..255 (anti-aliased text).
void BlendPel(const PSTarget& t, LONG x, LONG y, Pixel p, unsigned coverage);
// Mixes src (with its alpha) over dst.
Pixel Over(Pixel dst, Pixel src);

}  // namespace pm::gpi
