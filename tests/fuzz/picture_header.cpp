// The header check of the host's picture formats over any bytes: it reads
// only within the file, a refusal comes with a message, and a picture that
// the decoders accept never fails its header check.
#include <cstring>
#include <vector>

#include "Pictures.h"
#include "gpi/BitmapDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    const pm::gpi::HeaderCheck header = pm::gpi::CheckPictureHeader(
        [&](uint64_t offset, void* to, size_t n) {
            if (offset > bytes.size() || n > bytes.size() - offset) return false;
            if (n) std::memcpy(to, bytes.data() + offset, n);
            return true;
        },
        bytes.size(), &error);
    if (header == pm::gpi::HeaderCheck::Bad) FUZZ_CHECK(!error.empty());
    pm::gpi::Surface surface;
    std::string why;
    if (pm::gpi::DecodePicture(bytes, &surface, &why)) FUZZ_CHECK(header != pm::gpi::HeaderCheck::Bad);
    return 0;
}
