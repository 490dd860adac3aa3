// TIFF pictures through libtiff: a damaged file is refused with a message; an accepted one fills
// a surface of the size it claims.
#include "Pictures.h"
#include "gpi/PictureDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return pm::test::DecodeAndCheck(pm::gpi::DecodeTiff, data, size);
}
