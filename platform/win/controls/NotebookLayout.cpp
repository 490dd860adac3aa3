// The notebook's geometry. The top page is the window less fixed insets:
// the binding on one side, the back sheets on the two sides of their
// corner, the major tabs outside the back sheets on their side and, when the
// notebook has minor pages, the minor tabs on the other back side. Tabs
// line up along their side from the corner farthest from the back pages'
// corner.
#include "NotebookLayout.h"

#include <algorithm>

namespace pm::win::controls {

namespace {

struct Insets {
    LONG left = kBookMargin, right = kBookMargin, top = kBookMargin, bottom = kBookMargin;
    LONG& Of(Side s) { return s == Side::Left ? left : s == Side::Right ? right : s == Side::Top ? top : bottom; }
};

bool HasMinorPages(const BookPages& pages) {
    for (const BookPage& p : pages.All())
        if (p.style & BKA_MINOR) return true;
    return false;
}

bool Horizontal(Side s) { return s == Side::Left || s == Side::Right; }

Insets InsetsOf(const BookSides& sides, const BookDims& dims, bool fMinor) {
    Insets in;
    const LONG back = kBackSheets * kBackStep;
    in.Of(sides.bind) += kBindWidth;
    in.Of(sides.backRight ? Side::Right : Side::Left) += back;
    in.Of(sides.backBottom ? Side::Bottom : Side::Top) += back;
    in.Of(sides.major) += Horizontal(sides.major) ? dims.cxMajor : dims.cyMajor;
    if (fMinor) in.Of(sides.minor) += Horizontal(sides.minor) ? dims.cxMinor : dims.cyMinor;
    return in;
}

LONG StatusRowHeight(const BookDims& dims, LONG cyText) { return std::max(dims.cyButton, cyText) + 4; }

// The page area inside a top sheet.
RECTL PageArea(const RECTL& sheet, const BookDims& dims, LONG cyText) {
    RECTL r{sheet.xLeft + 1 + kPagePad, sheet.yBottom + 1 + StatusRowHeight(dims, cyText) + kPagePad,
            sheet.xRight - 1 - kPagePad, sheet.yTop - 1 - kPagePad};
    if (r.xRight < r.xLeft) r.xRight = r.xLeft;
    if (r.yTop < r.yBottom) r.yTop = r.yBottom;
    return r;
}

// Tabs of the pages with the given tab style, in page order, along a side.
// first/last: the range of pages; size along and across the side.
std::vector<TabRect> LineUp(const BookPages& pages, size_t first, size_t last, USHORT tab, Side side,
                            const RECTL& sheet, const RECTL& window, LONG outside, LONG cxTab, LONG cyTab) {
    std::vector<TabRect> out;
    if (cxTab <= 0 || cyTab <= 0) return out;
    LONG along = 0;
    for (size_t i = first; i < last; ++i) {
        const BookPage& p = pages.All()[i];
        if (!(p.style & tab)) continue;
        RECTL r{};
        if (Horizontal(side)) {
            // Tabs stand out of a left or right edge, from the top down.
            LONG x = side == Side::Right ? sheet.xRight + outside : sheet.xLeft - outside - cxTab;
            r = RECTL{x, sheet.yTop - along - cyTab, x + cxTab, sheet.yTop - along};
            if (r.yBottom < window.yBottom) break;
            along += cyTab;
        } else {
            // Tabs stand out of a top or bottom edge, from the left on.
            LONG y = side == Side::Top ? sheet.yTop + outside : sheet.yBottom - outside - cyTab;
            r = RECTL{sheet.xLeft + along, y, sheet.xLeft + along + cxTab, y + cyTab};
            if (r.xRight > window.xRight) break;
            along += cxTab;
        }
        out.push_back(TabRect{p.id, r});
    }
    return out;
}

}  // namespace

BookSides SidesOf(ULONG style) {
    BookSides s;
    s.backRight = !(style & (BKS_BACKPAGESBL | BKS_BACKPAGESTL));
    s.backBottom = !(style & (BKS_BACKPAGESTR | BKS_BACKPAGESTL));
    const Side sideH = s.backRight ? Side::Right : Side::Left;
    const Side sideV = s.backBottom ? Side::Bottom : Side::Top;
    // The major tabs stand on one of the two sides where the back pages
    // recede; a side asked for that is not one of them gives the corner's
    // default side (the bottom for bottom-left back pages, else left/right).
    bool fVertical = !s.backRight && s.backBottom;
    if ((style & BKS_MAJORTABRIGHT) && s.backRight) fVertical = false;
    if ((style & BKS_MAJORTABLEFT) && !s.backRight) fVertical = false;
    if ((style & BKS_MAJORTABBOTTOM) && s.backBottom) fVertical = true;
    if ((style & BKS_MAJORTABTOP) && !s.backBottom) fVertical = true;
    s.major = fVertical ? sideV : sideH;
    s.minor = fVertical ? sideH : sideV;
    switch (s.major) {
    case Side::Left: s.bind = Side::Right; break;
    case Side::Right: s.bind = Side::Left; break;
    case Side::Top: s.bind = Side::Bottom; break;
    case Side::Bottom: s.bind = Side::Top; break;
    }
    return s;
}

BookLayout LayOut(LONG cx, LONG cy, ULONG style, const BookDims& dims, const BookPages& pages, LONG cyText) {
    BookLayout l;
    const BookSides sides = SidesOf(style);
    const bool fMinor = HasMinorPages(pages);
    const Insets in = InsetsOf(sides, dims, fMinor);
    l.rclWindow = RECTL{0, 0, cx, cy};
    l.rclTopPage = RECTL{in.left, in.bottom, std::max(in.left, cx - in.right), std::max(in.bottom, cy - in.top)};
    l.rclPage = PageArea(l.rclTopPage, dims, cyText);
    const RECTL& s = l.rclTopPage;
    switch (sides.bind) {
    case Side::Left: l.rclBind = RECTL{s.xLeft - kBindWidth, s.yBottom, s.xLeft, s.yTop}; break;
    case Side::Right: l.rclBind = RECTL{s.xRight, s.yBottom, s.xRight + kBindWidth, s.yTop}; break;
    case Side::Top: l.rclBind = RECTL{s.xLeft, s.yTop, s.xRight, s.yTop + kBindWidth}; break;
    case Side::Bottom: l.rclBind = RECTL{s.xLeft, s.yBottom - kBindWidth, s.xRight, s.yBottom}; break;
    }
    l.cBackPages = pages.Count() > 1 ? kBackSheets : 0;
    l.dxBack = sides.backRight ? kBackStep : -kBackStep;
    l.dyBack = sides.backBottom ? -kBackStep : kBackStep;

    // The status row: page buttons at its right end, the status line before them.
    const LONG yRow = s.yBottom + 1 + (StatusRowHeight(dims, cyText) - dims.cyButton) / 2;
    const LONG xEnd = s.xRight - 1 - kPagePad;
    l.rclForward = RECTL{xEnd - dims.cxButton, yRow, xEnd, yRow + dims.cyButton};
    l.rclBack = RECTL{xEnd - 2 * dims.cxButton, yRow, xEnd - dims.cxButton, yRow + dims.cyButton};
    l.rclStatus =
        RECTL{s.xLeft + 1 + kPagePad, s.yBottom + 1, std::max(s.xLeft + 1 + kPagePad, l.rclBack.xLeft - kPagePad),
              s.yBottom + 1 + StatusRowHeight(dims, cyText)};

    const LONG back = kBackSheets * kBackStep;
    l.majorTabs =
        LineUp(pages, 0, pages.Count(), BKA_MAJOR, sides.major, s, l.rclWindow, back, dims.cxMajor, dims.cyMajor);
    if (fMinor) {
        // The minor tabs of the section that holds the top page.
        int top = pages.IndexOf(pages.Top());
        if (top >= 0) {
            size_t first = size_t(top), last = size_t(top) + 1;
            while (first > 0 && !(pages.All()[first].style & BKA_MAJOR)) --first;
            if (!(pages.All()[first].style & BKA_MAJOR)) first = 0;
            while (last < pages.Count() && !(pages.All()[last].style & BKA_MAJOR)) ++last;
            l.minorTabs =
                LineUp(pages, first, last, BKA_MINOR, sides.minor, s, l.rclWindow, back, dims.cxMinor, dims.cyMinor);
        }
    }
    return l;
}

RECTL CalcPageRect(const RECTL& rcl, bool fPage, ULONG style, const BookDims& dims, const BookPages& pages,
                   LONG cyText) {
    // The insets do not depend on the size, so one large layout gives them.
    const LONG kBig = 0x4000;
    BookLayout l = LayOut(kBig, kBig, style, dims, pages, cyText);
    const LONG left = l.rclPage.xLeft, bottom = l.rclPage.yBottom;
    const LONG right = kBig - l.rclPage.xRight, top = kBig - l.rclPage.yTop;
    if (fPage) return RECTL{rcl.xLeft + left, rcl.yBottom + bottom, rcl.xRight - right, rcl.yTop - top};
    return RECTL{rcl.xLeft - left, rcl.yBottom - bottom, rcl.xRight + right, rcl.yTop + top};
}

}  // namespace pm::win::controls
