// Bitmaps: loading from the program's resources, deleting, querying, and
// drawing with WinDrawBitmap.
#include "gpi/Bitmap.h"

#include <cstdio>
#include <cstdlib>

#include "gpi/Color.h"
#include "dos/HandleTable.h"
#include "PSData.h"
#include "Raster.h"
#include "pmgpi.h"
#include "pmwin.h"
#include "res/Resources.h"

namespace pm::gpi {
namespace {

// The pels held in memory together with what the file said about them. The two can differ once the
// picture has been stretched: the depth and the first two palette colours stay those of the file.
struct BitmapObject {
    Surface surface;
    BitmapFacts facts;
};

pm::dos::HandleTable<std::unique_ptr<BitmapObject>>& Bitmaps() {
    static pm::dos::HandleTable<std::unique_ptr<BitmapObject>> table(pm::dos::TaggedHandles(0x60000000u));
    return table;
}

}  // namespace

// Takes the surface over and gives the handle under which the other calls find it. The size in the
// facts is overwritten with the surface's own, so a caller that stretched the picture after
// decoding, as GpiLoadBitmap does, need not correct the facts.
HBITMAP CreateBitmap(Surface surface, const BitmapFacts& facts) {
    auto object = std::make_unique<BitmapObject>();
    object->surface = std::move(surface);
    object->facts = facts;
    object->facts.cx = object->surface.width;
    object->facts.cy = object->surface.height;
    return Bitmaps().Add(std::move(object));
}

const Surface* BitmapSurface(HBITMAP hbm) {
    BitmapObject* b = Bitmaps().Object(hbm);
    return b ? &b->surface : nullptr;
}

// Pels of `surface` (its part `src`) scaled into the screen rectangle dst
// of a target, mixed by their alpha, optionally recoloured pel by pel. A
// part as large as dst (the desktop's picture kept at the screen's size) is
// read where it lies instead of being copied first.
template <typename Recolour>
static void Blit(const PSTarget& t, const Surface& surface, const RECTL& src, const RECTL& dst, Recolour recolour) {
    const int cx = dst.xRight - dst.xLeft, cy = dst.yTop - dst.yBottom;
    if (cx <= 0 || cy <= 0) return;
    const bool inPlace = src.xLeft >= 0 && src.yBottom >= 0 && src.xRight <= surface.width &&
                         src.yTop <= surface.height && src.xRight - src.xLeft == cx && src.yTop - src.yBottom == cy;
    Surface scaled;
    if (!inPlace) {
        scaled = Resample(surface, src, cx, cy);
        if (scaled.width != cx) return;
    }
    ForEachVisiblePart(t, dst, [&](const RECTL& part) {
        for (LONG y = part.yBottom; y < part.yTop; ++y) {
            Pixel* row = t.surface->Row(y);
            const Pixel* from =
                inPlace ? surface.Row(src.yBottom + (y - dst.yBottom)) + src.xLeft : scaled.Row(y - dst.yBottom);
            for (LONG x = part.xLeft; x < part.xRight; ++x) {
                Pixel p;
                if (!recolour(from[x - dst.xLeft], x, y, &p)) continue;
                // An opaque pel covers what was there: Over would give it back as it is.
                row[x] = p >> 24 == 0xFF ? p : Over(row[x], p);
            }
        }
    });
}

// False only for an unknown presentation space; a picture that is wholly covered or empty still
// counts as drawn. dst is relative to the origin of the space and is moved to screen coordinates
// before Blit.
bool DrawSurface(HPS hps, const Surface& surface, const RECTL* src, const RECTL& dst) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps) return false;
    RECTL s = src ? *src : RECTL{0, 0, surface.width, surface.height};
    const POINTL o = ps->target.origin;
    RECTL d{dst.xLeft + o.x, dst.yBottom + o.y, dst.xRight + o.x, dst.yTop + o.y};
    Blit(ps->target, surface, s, d, [](Pixel p, LONG, LONG, Pixel* out) {
        *out = p;
        return true;
    });
    return true;
}

}  // namespace pm::gpi

using namespace pm::gpi;

// The presentation space is only checked for being valid; nothing of it goes into the bitmap. Zero
// for either size keeps the size of the file, and negative sizes are refused.
PMAPI HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight) {
    if (!LookupPS(hps) || lWidth < 0 || lHeight < 0) return NULLHANDLE;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!pm::res::LoadBitmapFile(hmod, RT_BITMAP, idBitmap, &data, &size)) return NULLHANDLE;
    Surface surface;
    BitmapFacts facts;
    std::string error;
    if (!DecodeBitmap(std::span<const uint8_t>(data, size), &surface, &error, &facts)) {
        std::fprintf(stderr, "pm: bitmap %u of module %u: %s\n", unsigned(idBitmap), unsigned(hmod), error.c_str());
        return NULLHANDLE;
    }
    // Both sizes given: the picture is stretched to them.
    if (lWidth > 0 && lHeight > 0 && (lWidth != surface.width || lHeight != surface.height))
        surface = Resample(surface, RECTL{0, 0, surface.width, surface.height}, lWidth, lHeight);
    return CreateBitmap(std::move(surface), facts);
}

PMAPI BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) { return Bitmaps().Remove(hbm) ? TRUE : FALSE; }

PMAPI BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmpData) {
    BitmapObject* b = Bitmaps().Object(hbm);
    if (!b || !pbmpData || pbmpData->cbFix < 12) return FALSE;
    pbmpData->cx = ULONG(b->surface.width);
    pbmpData->cy = ULONG(b->surface.height);
    pbmpData->cPlanes = 1;
    pbmpData->cBitCount = USHORT(b->facts.bitCount);
    return TRUE;
}

PMAPI BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack,
                                  ULONG fl) {
    PresentationSpace* ps = LookupPS(hpsDst);
    BitmapObject* b = Bitmaps().Object(hbm);
    if (!ps || !b || !pptlDst) return FALSE;
    const Surface& surface = b->surface;
    RECTL src = pwrcSrc ? *pwrcSrc : RECTL{0, 0, surface.width, surface.height};
    RECTL dst;
    if (fl & DBM_STRETCH) {
        dst = *reinterpret_cast<const RECTL*>(pptlDst);  // PM passes the target rectangle here
    } else {
        dst =
            RECTL{pptlDst->x, pptlDst->y, pptlDst->x + (src.xRight - src.xLeft), pptlDst->y + (src.yTop - src.yBottom)};
    }
    const POINTL o = ps->target.origin;
    dst = RECTL{dst.xLeft + o.x, dst.yBottom + o.y, dst.xRight + o.x, dst.yTop + o.y};
    // A two-colour bitmap is drawn in the given colours: 1 pels in the
    // foreground, 0 pels in the background colour.
    const bool mono = b->facts.bitCount == 1 && b->facts.palette[0] != b->facts.palette[1] && !(fl & DBM_IMAGEATTRS);
    Pixel fore = 0, back = 0;
    if (mono && (!ResolveColor(clrFore, ps->rgbMode, ColorRole::Foreground, &fore) ||
                 !ResolveColor(clrBack, ps->rgbMode, ColorRole::Background, &back)))
        return FALSE;
    const Pixel one = b->facts.palette[1];
    Blit(ps->target, surface, src, dst, [&](Pixel p, LONG x, LONG y, Pixel* out) {
        if ((fl & DBM_HALFTONE) && ((x + y) & 1)) return false;
        if (mono) {
            // Scaled pels between the two colours go to the nearer one.
            auto dist = [](Pixel a, Pixel c) {
                int d = 0;
                for (int s = 0; s < 24; s += 8) d += std::abs(int((a >> s) & 0xFF) - int((c >> s) & 0xFF));
                return d;
            };
            p = (dist(p, one) <= dist(p, b->facts.palette[0]) ? fore : back) | (p & 0xFF000000u);
        }
        if (fl & DBM_INVERT) p ^= 0x00FFFFFFu;
        *out = p;
        return true;
    });
    return TRUE;
}
