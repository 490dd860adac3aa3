// Profile files (OS/2 INI): a damaged image is refused; an accepted one
// writes back to an image that reads as the same content.
#include "FuzzSupport.h"
#include "prf/ProfileFile.h"

namespace {

bool SameContent(const pm::prf::ProfileData& a, const pm::prf::ProfileData& b) {
    if (a.apps.size() != b.apps.size()) return false;
    for (size_t i = 0; i < a.apps.size(); ++i) {
        const auto& x = a.apps[i];
        const auto& y = b.apps[i];
        if (x.name != y.name || x.keys.size() != y.keys.size()) return false;
        for (size_t k = 0; k < x.keys.size(); ++k)
            if (x.keys[k].name != y.keys[k].name || x.keys[k].value != y.keys[k].value) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pm::prf::ProfileData first;
    std::string error;
    if (!pm::prf::ParseProfile({data, size}, first, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::vector<uint8_t> image = pm::prf::SerializeProfile(first);
    FUZZ_CHECK(!image.empty());
    pm::prf::ProfileData second;
    FUZZ_CHECK(pm::prf::ParseProfile(image, second, error));
    FUZZ_CHECK(SameContent(first, second));
    FUZZ_CHECK(pm::prf::SerializeProfile(second) == image);
    return 0;
}
