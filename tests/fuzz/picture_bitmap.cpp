// OS/2 1.x and 2.x bitmaps, Windows bitmaps and bitmap arrays: a damaged
// file is refused with a message; an accepted one fills a surface of the
// size its header gives, with the facts it reports.
#include "Pictures.h"
#include "gpi/BitmapDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exactly the input's size
    pm::gpi::Surface surface;
    pm::gpi::BitmapFacts facts;
    std::string error;
    if (pm::gpi::DecodeBitmap(bytes, &surface, &error, &facts)) {
        pm::test::CheckSurface(surface);
        FUZZ_CHECK(facts.cx == surface.width && facts.cy == surface.height);
        for (pm::gpi::Pixel p : surface.pixels) FUZZ_CHECK((p >> 24) == 0xFF);  // bitmaps are opaque
    } else {
        FUZZ_CHECK(!error.empty());
    }
    // The desktop's way in: any picture, bitmaps first.
    pm::gpi::Surface any;
    if (pm::gpi::DecodePicture(bytes, &any, &error)) pm::test::CheckSurface(any);
    return 0;
}
