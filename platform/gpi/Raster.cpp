/*
 * Stores solid and blended pels into a target's surface. Single pels pass IsPelVisible before
 * their row is touched, while FillRect gets pieces already clipped by ForEachVisiblePart. BlendPel
 * and Over share the arithmetic in Mix, one weighting by coverage, the other by the source's
 * alpha.
 */
#include "Raster.h"

#include <cstring>

namespace pm::gpi {

void FillPixels(Pixel* dst, size_t count, Pixel p) {
    // Four pixels a store where the compiler has vectors of 16 bytes, and
    // the remainder one by one.
    typedef Pixel Quad __attribute__((vector_size(16)));
    const Quad quad = {p, p, p, p};
    size_t i = 0;
    // memcpy lets dst start at any pel, not just on a 16-byte boundary. A count of 10 takes two
    // quads, then two single pels.
    for (; i + 4 <= count; i += 4) std::memcpy(dst + i, &quad, sizeof quad);
    for (; i < count; ++i) dst[i] = p;
}

bool IsPelVisible(const PSTarget& t, LONG x, LONG y) {
    if (!t.surface || x < 0 || y < 0 || x >= t.surface->width || y >= t.surface->height) return false;
    for (const RECTL& v : t.visible)
        if (x >= v.xLeft && x < v.xRight && y >= v.yBottom && y < v.yTop) return true;
    return false;
}

void FillRect(const PSTarget& t, const RECTL& r, Pixel p) {
    ForEachVisiblePart(t, r, [&](const RECTL& c) {
        for (LONG y = c.yBottom; y < c.yTop; ++y)
            FillPixels(t.surface->Row(y) + c.xLeft, size_t(c.xRight - c.xLeft), p);
    });
}

void PutPel(const PSTarget& t, LONG x, LONG y, Pixel p) {
    if (IsPelVisible(t, x, y)) t.surface->Row(y)[x] = p;
}

// Adding 127 rounds the division by 255: 200 over 100 at a = 128 gives 38427 / 255 = 150. At full
// weight src is returned whole, so callers set its alpha to 255 first.
static Pixel Mix(Pixel dst, Pixel src, unsigned a) {
    if (a >= 255) return src;
    if (a == 0) return dst;
    auto ch = [&](int shift) {
        unsigned d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
        return ((s * a + d * (255 - a) + 127) / 255) << shift;
    };
    unsigned da = (dst >> 24) & 0xFF;
    unsigned outA = a + (da * (255 - a) + 127) / 255;
    return (outA << 24) | ch(16) | ch(8) | ch(0);
}

void BlendPel(const PSTarget& t, LONG x, LONG y, Pixel p, unsigned coverage) {
    if (coverage == 0 || !IsPelVisible(t, x, y)) return;
    Pixel& d = t.surface->Row(y)[x];
    d = Mix(d, p | 0xFF000000u, coverage);
}

Pixel Over(Pixel dst, Pixel src) { return Mix(dst, src | 0xFF000000u, (src >> 24) & 0xFF); }

}  // namespace pm::gpi
