// Scroll bars inside controls.
#include "ScrollBarPart.h"

#include "ControlSupport.h"

namespace pm::win::controls {

namespace {

constexpr LONG kMinThumb = 8;

// Length of the bar along its direction, and the size of an arrow button.
LONG Length(const ScrollBarPart& sb) {
    return sb.fVertical ? sb.rcl.yTop - sb.rcl.yBottom : sb.rcl.xRight - sb.rcl.xLeft;
}
LONG Arrow(const ScrollBarPart& sb) {
    LONG across = sb.fVertical ? sb.rcl.xRight - sb.rcl.xLeft : sb.rcl.yTop - sb.rcl.yBottom;
    return across * 2 > Length(sb) ? Length(sb) / 2 : across;
}

struct Track {
    LONG start;   // coordinate where the trough begins (back end)
    LONG length;  // trough length
    LONG thumb;   // thumb length
};

// The back end of a vertical bar is its top (position 0 shows the first
// item), of a horizontal bar its left.
Track TrackOf(const ScrollBarPart& sb) {
    LONG arrow = Arrow(sb);
    LONG length = Length(sb) - 2 * arrow;
    if (length < 0) length = 0;
    LONG total = sb.range + sb.page;
    LONG thumb = total > 0 ? LONG(int64_t(length) * sb.page / total) : length;
    if (thumb < kMinThumb) thumb = kMinThumb < length ? kMinThumb : length;
    return Track{arrow, length, thumb};
}

// Offset of the thumb from the back end of the trough.
LONG ThumbOffset(const ScrollBarPart& sb, const Track& t) {
    if (sb.range <= 0) return 0;
    return LONG(int64_t(t.length - t.thumb) * sb.pos / sb.range);
}

// Coordinate along the bar, measured from its back end.
LONG Along(const ScrollBarPart& sb, LONG x, LONG y) { return sb.fVertical ? sb.rcl.yTop - 1 - y : x - sb.rcl.xLeft; }

RECTL Segment(const ScrollBarPart& sb, LONG from, LONG to) {
    if (sb.fVertical) return RECTL{sb.rcl.xLeft, sb.rcl.yTop - to, sb.rcl.xRight, sb.rcl.yTop - from};
    return RECTL{sb.rcl.xLeft + from, sb.rcl.yBottom, sb.rcl.xLeft + to, sb.rcl.yTop};
}

void PaintArrow(HPS hps, const RECTL& rcl, bool fVertical, bool fBack, bool fEnabled) {
    WinFillRect(hps, const_cast<RECTL*>(&rcl), SYSCLR_BUTTONMIDDLE);
    Draw3DBorder(hps, rcl, false);
    LONG cx = rcl.xRight - rcl.xLeft, cy = rcl.yTop - rcl.yBottom;
    LONG xm = rcl.xLeft + cx / 2, ym = rcl.yBottom + cy / 2;
    LONG half = (cx < cy ? cx : cy) / 4;
    LONG clr = fEnabled ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT;
    // A filled triangle pointing up, down, left or right, one line per row.
    for (LONG i = 0; i <= half; ++i) {
        if (fVertical) {
            LONG y = fBack ? ym + half / 2 - i : ym - half / 2 + i;
            DrawLine(hps, xm - i, y, xm + i, y, clr);
        } else {
            LONG x = fBack ? xm - half / 2 + i : xm + half / 2 - i;
            DrawLine(hps, x, ym - i, x, ym + i, clr);
        }
    }
}

}  // namespace

RECTL ThumbRect(const ScrollBarPart& sb) {
    Track t = TrackOf(sb);
    LONG off = t.start + ThumbOffset(sb, t);
    return Segment(sb, off, off + t.thumb);
}

ScrollHit HitTest(const ScrollBarPart& sb, LONG x, LONG y) {
    if (!PointIn(sb.rcl, x, y)) return ScrollHit::None;
    Track t = TrackOf(sb);
    LONG a = Along(sb, x, y);
    if (a < t.start) return ScrollHit::LineBack;
    if (a >= t.start + t.length) return ScrollHit::LineForward;
    if (sb.range <= 0) return ScrollHit::None;
    LONG thumb = t.start + ThumbOffset(sb, t);
    if (a < thumb) return ScrollHit::PageBack;
    if (a >= thumb + t.thumb) return ScrollHit::PageForward;
    return ScrollHit::Thumb;
}

LONG PositionFromThumb(const ScrollBarPart& sb, LONG c) {
    Track t = TrackOf(sb);
    LONG free = t.length - t.thumb;
    if (free <= 0 || sb.range <= 0) return 0;
    LONG off = c - t.start;
    if (off < 0) off = 0;
    if (off > free) off = free;
    return LONG((int64_t(off) * sb.range + free / 2) / free);
}

void PaintScrollBar(HPS hps, const ScrollBarPart& sb) {
    Track t = TrackOf(sb);
    bool fEnabled = sb.range > 0;
    WinFillRect(hps, const_cast<RECTL*>(&sb.rcl), SYSCLR_SCROLLBAR);
    PaintArrow(hps, Segment(sb, 0, t.start), sb.fVertical, true, fEnabled && sb.pos > 0);
    PaintArrow(hps, Segment(sb, t.start + t.length, Length(sb)), sb.fVertical, false, fEnabled && sb.pos < sb.range);
    if (!fEnabled) return;
    RECTL rclThumb = ThumbRect(sb);
    WinFillRect(hps, &rclThumb, SYSCLR_BUTTONMIDDLE);
    Draw3DBorder(hps, rclThumb, false);
}

}  // namespace pm::win::controls
