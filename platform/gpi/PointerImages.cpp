// Icons and pointers: loading from resources and drawing with their masks.
#include <algorithm>
#include <cstdio>

#include "gpi/Bitmap.h"
#include "dos/HandleTable.h"
#include "PSData.h"
#include "Raster.h"
#include "pmgpi.h"
#include "pmwin.h"
#include "res/Resources.h"

namespace pm::gpi {
namespace {

constexpr int kIconSide = 32;  // SV_CXICON of the screen

pm::dos::HandleTable<std::unique_ptr<PointerImage>>& Pointers() {
    static pm::dos::HandleTable<std::unique_ptr<PointerImage>> table(pm::dos::TaggedHandles(0x70000000u));
    return table;
}

}  // namespace

// The table owns the image on the heap. PointerOf hands out a borrowed address, so don't use it
// after WinDestroyPointer has removed the handle.
HPOINTER CreatePointer(PointerImage image) { return Pointers().Add(std::make_unique<PointerImage>(std::move(image))); }

const PointerImage* PointerOf(HPOINTER hptr) { return Pointers().Object(hptr); }

}  // namespace pm::gpi

using namespace pm::gpi;

PMAPI HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres) {
    (void)hwndDesktop;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!pm::res::LoadBitmapFile(hmod, RT_POINTER, idres, &data, &size)) return NULLHANDLE;
    PointerImage image;
    std::string error;
    if (!DecodePointer(std::span<const uint8_t>(data, size), kIconSide, &image, &error)) {
        std::fprintf(stderr, "pm: pointer %u of module %u: %s\n", unsigned(idres), unsigned(hmod), error.c_str());
        return NULLHANDLE;
    }
    return CreatePointer(std::move(image));
}

PMAPI BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) { return Pointers().Remove(hptr) ? TRUE : FALSE; }

PMAPI BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
    PresentationSpace* ps = LookupPS(hps);
    const PointerImage* p = PointerOf(hptr);
    if (!ps || !p) return FALSE;
    const Surface& img = p->image;
    // DP_MINI draws the icon at half its size.
    const int cx = (fs & DP_MINI) ? std::max(1, img.width / 2) : img.width;
    // At least one pel stays, so a side of 1 halved to 0 still draws.
    const int cy = (fs & DP_MINI) ? std::max(1, img.height / 2) : img.height;
    // From here on the coordinates are the surface's, as IsPelVisible and Row expect.
    const LONG sx = x + ps->target.origin.x, sy = y + ps->target.origin.y;
    for (int row = 0; row < cy; ++row) {
        for (int col = 0; col < cx; ++col) {
            // Nearest pel, no averaging: at half size a 32-pel row gives cx 16, so col 5 reads
            // source pel 10 and the odd ones are passed over.
            const int ix = col * img.width / cx, iy = row * img.height / cy;
            const LONG px = sx + col, py = sy + row;
            // Must come before Row(py) below: it also rejects a missing surface and pels outside
            // it.
            if (!IsPelVisible(ps->target, px, py)) continue;
            // A checkerboard fixed to the surface, not the icon: pel (3, 4) has an odd sum and is
            // left alone.
            if ((fs & DP_HALFTONED) && ((px + py) & 1)) continue;
            Pixel& screen = ps->target.surface->Row(py)[px];
            Pixel pel = img.At(ix, iy);
            // The invert mask wins over the image's own pel. The XOR flips red, green and blue and
            // leaves the screen's alpha; DP_INVERTED likewise keeps the pel's alpha, which Over
            // needs as its weight.
            if (p->invert[size_t(iy) * size_t(img.width) + size_t(ix)])
                screen ^= 0x00FFFFFFu;
            else if (pel >> 24)
                screen = Over(screen, (fs & DP_INVERTED) ? (pel ^ 0x00FFFFFFu) : pel);
        }
    }
    return TRUE;
}
