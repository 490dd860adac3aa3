// Attributes, lines and areas: colours, current position, lines, boxes,
// single pels, erasing, and WinFillRect.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>

#include "gpi/Color.h"
#include "PSData.h"
#include "Raster.h"
#include "pmgpi.h"
#include "pmwin.h"

using namespace pm::gpi;

namespace {

// Reads the colour in the space's current mode. It dereferences ps, so callers test for null
// earlier in the same condition.
bool Resolve(const PresentationSpace* ps, LONG lColor, ColorRole role, Pixel* out) {
    return ResolveColor(lColor, ps->rgbMode, role, out);
}

// Shifts a point of the space by the target's origin; drawing uses the result, while ps->pos stays
// unshifted.
POINTL ToScreen(const PresentationSpace* ps, LONG x, LONG y) {
    return {x + ps->target.origin.x, y + ps->target.origin.y};
}

// Whether (x, y) lies in a box of inclusive corners (x0, y0)-(x1, y1) whose
// corners are rounded by ellipses of the given full width and height.
bool InRoundBox(LONG x, LONG y, LONG x0, LONG y0, LONG x1, LONG y1, LONG hRound, LONG vRound) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    double rx = hRound / 2.0, ry = vRound / 2.0;
    if (rx <= 0 || ry <= 0) return true;
    // Clamps the point to the nearest corner ellipse centre. Between the centres the difference is
    // 0, so the straight sides pass. With x0 = y0 = 0, a large box and roundings of 4, both radii
    // are 2: (0, 0) gives 1 + 1 = 2 and is outside, (0, 2) gives 1 + 0 and is inside.
    double cx = x < x0 + rx ? x0 + rx : (x > x1 - rx ? x1 - rx : x);
    double cy = y < y0 + ry ? y0 + ry : (y > y1 - ry ? y1 - ry : y);
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    // The small tolerance keeps points exactly on the ellipse inside despite floating-point
    // rounding.
    return dx * dx + dy * dy <= 1.0 + 1e-9;
}

}  // namespace

PMAPI BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = LookupPS(hps);
    Pixel p;
    // The pixel is discarded; resolving just validates the colour. The logical value is stored and
    // resolved again when drawing, so a later change of colour mode changes what it means.
    if (!ps || !Resolve(ps, lColor, ColorRole::Foreground, &p)) return FALSE;
    ps->color = lColor;
    return TRUE;
}

PMAPI LONG APIENTRY GpiQueryColor(HPS hps) {
    PresentationSpace* ps = LookupPS(hps);
    return ps ? ps->color : CLR_ERROR;
}

PMAPI BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = LookupPS(hps);
    Pixel p;
    // On failure the previous background colour stays in force.
    if (!ps || !Resolve(ps, lColor, ColorRole::Background, &p)) return FALSE;
    ps->backColor = lColor;
    return TRUE;
}

PMAPI LONG APIENTRY GpiQueryBackColor(HPS hps) {
    PresentationSpace* ps = LookupPS(hps);
    return ps ? ps->backColor : CLR_ERROR;
}

PMAPI BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                                           PLONG alTable) {
    (void)lStart;
    (void)alTable;
    PresentationSpace* ps = LookupPS(hps);
    if (!ps) return FALSE;
    // Tested before the reset case, so LCOLF_RGB with a count of 0 selects RGB mode even when
    // LCOL_RESET is also set.
    if (lFormat == LCOLF_RGB && lCount == 0) {
        ps->rgbMode = true;
        return TRUE;
    }
    if (lFormat == LCOLF_DEFAULT || ((flOptions & LCOL_RESET) && lCount == 0)) {
        ps->rgbMode = false;
        return TRUE;
    }
    // Other requests, such as LCOLF_RGB with a non-zero count, end the process instead of
    // returning FALSE.
    std::fprintf(stderr, "pm: GpiCreateLogColorTable with a loaded table (format %d) is not implemented\n",
                 int(lFormat));
    std::abort();
}

PMAPI LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColor) {
    (void)flOptions;
    PresentationSpace* ps = LookupPS(hps);
    Pixel p;
    // Takes the same path as drawing, so a default or system colour comes back as the RGB value it
    // resolves to.
    if (!ps || !Resolve(ps, lColor, ColorRole::Foreground, &p)) return GPI_ALTERROR;
    return RgbOf(p);
}

PMAPI BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps || !pptlPoint) return FALSE;
    // Sets the start point for the next GpiLine or the first corner for GpiBox.
    ps->pos = *pptlPoint;
    return TRUE;
}

PMAPI BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps || !pptlPoint) return FALSE;
    *pptlPoint = ps->pos;
    return TRUE;
}

PMAPI LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint) {
    PresentationSpace* ps = LookupPS(hps);
    Pixel p;
    if (!ps || !pptlEndPoint || !Resolve(ps, ps->color, ColorRole::Foreground, &p)) return GPI_ERROR;
    // Both end points are drawn.
    POINTL a = ToScreen(ps, ps->pos.x, ps->pos.y), b = ToScreen(ps, pptlEndPoint->x, pptlEndPoint->y);
    // Integer Bresenham: dy is kept negative so that err can weigh both axes, and one loop serves
    // every slope and direction. From (0, 0) to (3, 1), dx = 3, dy = -1 and err starts at 2; the
    // pels are (0, 0), (1, 0), (2, 1), (3, 1).
    LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    LONG err = dx + dy;
    for (;;) {
        PutPel(ps->target, a.x, a.y, p);
        // Tested after plotting, so a line of zero length still draws one pel.
        if (a.x == b.x && a.y == b.y) break;
        // Both tests must use the value from before either update; a diagonal step passes both.
        LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            a.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            a.y += sy;
        }
    }
    // The line's end becomes the current position, unshifted, so successive calls draw a connected
    // path.
    ps->pos = *pptlEndPoint;
    return GPI_OK;
}

PMAPI LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound) {
    PresentationSpace* ps = LookupPS(hps);
    Pixel p;
    if (!ps || !pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || lHRound < 0 || lVRound < 0 ||
        !Resolve(ps, ps->color, ColorRole::Foreground, &p))
        return GPI_ERROR;
    // The box runs from the current position to the point, both corners included.
    POINTL a = ToScreen(ps, ps->pos.x, ps->pos.y), b = ToScreen(ps, pptlPoint->x, pptlPoint->y);
    // The corners may come in either order; the code below needs x0 <= x1 and y0 <= y1.
    LONG x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    if (lHRound == 0 || lVRound == 0) {
        if (lControl & DRO_FILL) {
            // FillRect's right and top edges are exclusive, hence the + 1: corners (2, 3) and (5,
            // 3) give {2, 3, 6, 4}, four pels in one row.
            FillRect(ps->target, RECTL{x0, y0, x1 + 1, y1 + 1}, p);
        } else {
            FillRect(ps->target, RECTL{x0, y0, x1 + 1, y0 + 1}, p);
            FillRect(ps->target, RECTL{x0, y1, x1 + 1, y1 + 1}, p);
            FillRect(ps->target, RECTL{x0, y0, x0 + 1, y1 + 1}, p);
            FillRect(ps->target, RECTL{x1, y0, x1 + 1, y1 + 1}, p);
        }
        return GPI_OK;
    }
    // Limits the rounding to the box's size in pels. At the full width of 10, the radius is 5 and
    // the two centres lie one pel apart, which keeps the shape symmetric.
    LONG hr = std::min(lHRound, x1 - x0 + 1), vr = std::min(lVRound, y1 - y0 + 1);
    for (LONG y = y0; y <= y1; ++y) {
        for (LONG x = x0; x <= x1; ++x) {
            if (!InRoundBox(x, y, x0, y0, x1, y1, hr, vr)) continue;
            // An inside pel belongs to the outline when one of its four neighbours is outside.
            // InRoundBox also rejects points beyond the box, so the straight sides count as edge
            // too.
            bool edge = !InRoundBox(x - 1, y, x0, y0, x1, y1, hr, vr) ||
                        !InRoundBox(x + 1, y, x0, y0, x1, y1, hr, vr) ||
                        !InRoundBox(x, y - 1, x0, y0, x1, y1, hr, vr) || !InRoundBox(x, y + 1, x0, y0, x1, y1, hr, vr);
            if ((lControl & DRO_FILL) || edge) PutPel(ps->target, x, y, p);
        }
    }
    return GPI_OK;
}

PMAPI BOOL APIENTRY GpiSetPel(HPS hps, PPOINTL pptl, LONG lColor) {
    PresentationSpace* ps = LookupPS(hps);
    Pixel p;
    if (!ps || !pptl || !Resolve(ps, lColor, ColorRole::Foreground, &p)) return FALSE;
    POINTL s = ToScreen(ps, pptl->x, pptl->y);
    // Uses the colour passed in and leaves the space's own colour and current position alone.
    PutPel(ps->target, s.x, s.y, p);
    return TRUE;
}

PMAPI BOOL APIENTRY GpiErase(HPS hps) {
    PresentationSpace* ps = LookupPS(hps);
    Pixel p;
    // Passes false for RGB mode, so a non-negative reset colour is read as a table index even when
    // the space is in RGB mode: 0 erases to white, not black.
    if (!ps || !ResolveColor(ps->resetColor, false, ColorRole::Background, &p)) return FALSE;
    // The visible rectangles are used without adding the origin, as they already are in the
    // target's coordinates.
    for (const RECTL& v : ps->target.visible) FillRect(ps->target, v, p);
    return TRUE;
}

PMAPI BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    PresentationSpace* ps = LookupPS(hps);
    Pixel p;
    if (!ps || !prcl || !Resolve(ps, lColor, ColorRole::Foreground, &p)) return FALSE;
    POINTL o = ps->target.origin;
    // No + 1 here, unlike GpiBox: the caller's right and top edges are already exclusive.
    FillRect(ps->target, RECTL{prcl->xLeft + o.x, prcl->yBottom + o.y, prcl->xRight + o.x, prcl->yTop + o.y}, p);
    return TRUE;
}
