/*
 * Rectangle arithmetic for the regions that window painting and clipping work with. IntersectRect
 * is the base: clipping keeps the overlap of each rectangle, while subtracting keeps what lies
 * around it. AddRect in turn subtracts what the region already covers and appends only the
 * remainder. The functions share no state, and those that change a region do so in place.
 */
#include "Region.h"

#include <algorithm>

namespace pm::win {

bool IsEmptyRect(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

bool IntersectRect(const RECTL& a, const RECTL& b, RECTL* out) {
    // Built in a local first, so out may be the same object as a or b; it stays untouched when
    // there is no overlap.
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
            std::min(a.yTop, b.yTop)};
    if (IsEmptyRect(r)) return false;
    if (out) *out = r;
    return true;
}

RECTL OffsetRect(RECTL r, LONG dx, LONG dy) { return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy}; }

void SubtractRect(RectList& region, const RECTL& cut) {
    RectList out;
    out.reserve(region.size() + 4);
    for (const RECTL& r : region) {
        RECTL in;
        if (!IntersectRect(r, cut, &in)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: below, above, left and right of the cut.
        if (r.yBottom < in.yBottom) out.push_back(RECTL{r.xLeft, r.yBottom, r.xRight, in.yBottom});
        // The pieces below and above take the full width, those at the sides only the height of
        // the cut, so none overlap: 0,0-10,10 less 2,3-5,6 leaves 0,0-10,3, then 0,6-10,10,
        // 0,3-2,6 and 5,3-10,6.
        if (in.yTop < r.yTop) out.push_back(RECTL{r.xLeft, in.yTop, r.xRight, r.yTop});
        if (r.xLeft < in.xLeft) out.push_back(RECTL{r.xLeft, in.yBottom, in.xLeft, in.yTop});
        if (in.xRight < r.xRight) out.push_back(RECTL{in.xRight, in.yBottom, r.xRight, in.yTop});
    }
    region.swap(out);
}

void AddRect(RectList& region, const RECTL& r) {
    if (IsEmptyRect(r)) return;
    // Inside one rectangle already (a window invalidated again before it is
    // painted, as a list box is for every item added): nothing to add.
    for (const RECTL& have : region)
        if (have.xLeft <= r.xLeft && have.yBottom <= r.yBottom && r.xRight <= have.xRight && r.yTop <= have.yTop)
            return;
    RectList pieces{r};
    // If several rectangles together cover r, no piece is left and the region stays as it is.
    for (const RECTL& have : region) SubtractRect(pieces, have);
    region.insert(region.end(), pieces.begin(), pieces.end());
}

void ClipToRect(RectList& region, const RECTL& clip) {
    RectList out;
    for (const RECTL& r : region) {
        RECTL in;
        if (IntersectRect(r, clip, &in)) out.push_back(in);
    }
    region.swap(out);
}

RectList IntersectRegions(const RectList& a, const RectList& b) {
    RectList out;
    for (const RECTL& ra : a)
        for (const RECTL& rb : b) {
            RECTL in;
            if (IntersectRect(ra, rb, &in)) out.push_back(in);
        }
    return out;
}

RECTL BoundingRect(const RectList& region) {
    if (region.empty()) return RECTL{0, 0, 0, 0};
    RECTL b = region.front();
    for (const RECTL& r : region) {
        b.xLeft = std::min(b.xLeft, r.xLeft);
        b.yBottom = std::min(b.yBottom, r.yBottom);
        b.xRight = std::max(b.xRight, r.xRight);
        b.yTop = std::max(b.yTop, r.yTop);
    }
    return b;
}

}  // namespace pm::win
