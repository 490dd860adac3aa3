// The help library file: a damaged image is refused whole with a message;
// an accepted one is a valid library that writes back to an image of the
// same library.
#include "FuzzSupport.h"
#include "Library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    pm::help::Library lib;
    lib.title = "untouched";
    std::string error;
    if (!pm::help::ParseLibrary(bytes, &lib, &error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(lib.title == "untouched" && lib.panels.empty());
        return 0;
    }
    FUZZ_CHECK(pm::help::ValidateLibrary(lib, &error));
    pm::help::Library back;
    FUZZ_CHECK(pm::help::ParseLibrary(pm::help::SerializeLibrary(lib), &back, &error));
    FUZZ_CHECK(pm::test::SameLibrary(lib, back));
    return 0;
}
