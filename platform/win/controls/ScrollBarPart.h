// A scroll bar drawn inside a control (the list box's vertical and
// horizontal bars): two arrow buttons, the trough and a thumb sized by the
// part of the whole that is in view. Geometry, hit testing and drawing.
#pragma once

#include "pmgpi.h"
#include "pmwin.h"

namespace pm::win::controls {

struct ScrollBarPart {
    RECTL rcl{0, 0, 0, 0};
    bool fVertical = true;
    LONG pos = 0;    // 0..range
    LONG range = 0;  // highest position; 0 when everything is in view
    LONG page = 1;   // how much is in view, in the same units
};

enum class ScrollHit { None, LineBack, LineForward, PageBack, PageForward, Thumb };

RECTL ThumbRect(const ScrollBarPart& sb);
ScrollHit HitTest(const ScrollBarPart& sb, LONG x, LONG y);
// The position whose thumb starts at coordinate c (along the bar, window
// coordinates) less the grab offset.
LONG PositionFromThumb(const ScrollBarPart& sb, LONG c);
void PaintScrollBar(HPS hps, const ScrollBarPart& sb);

}  // namespace pm::win::controls
