// A region as a list of disjoint rectangles (exclusive right and top edges).
// Window regions are small (a handful of rectangles), so plain lists with
// split-on-subtract are fast enough and easy to get right.
#pragma once

#include <vector>

#include "os2def.h"

namespace pm::win {

using RectList = std::vector<RECTL>;

bool IsEmptyRect(const RECTL& r);
bool IntersectRect(const RECTL& a, const RECTL& b, RECTL* out);
RECTL OffsetRect(RECTL r, LONG dx, LONG dy);

// region -= rect
void SubtractRect(RectList& region, const RECTL& r);
// region += rect (keeps the rectangles disjoint)
void AddRect(RectList& region, const RECTL& r);
// region &= rect
void ClipToRect(RectList& region, const RECTL& r);
// region &= other
RectList IntersectRegions(const RectList& a, const RectList& b);
RECTL BoundingRect(const RectList& region);

}  // namespace pm::win
