// Icons and pointers, and arrays of them, asked for at the sizes the
// system uses. An accepted one has an inversion mask of one 0 or 1 per pel.
#include "Pictures.h"
#include "gpi/BitmapDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exactly the input's size
    for (int cxWanted : {32, 16, 40}) {
        pm::gpi::PointerImage image;
        std::string error;
        if (pm::gpi::DecodePointer(bytes, cxWanted, &image, &error)) {
            pm::test::CheckSurface(image.image);
            FUZZ_CHECK(image.invert.size() == image.image.pixels.size());
            for (uint8_t v : image.invert) FUZZ_CHECK(v <= 1);
        } else {
            FUZZ_CHECK(!error.empty());
        }
    }
    return 0;
}
