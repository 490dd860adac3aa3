// The help library's readable source: a wrong source is refused with its
// line; an accepted one is a valid library that survives the file format.
#include "FuzzSupport.h"
#include "Library.h"
#include "help/HelpSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pm::help::Library lib;
    std::string error;
    if (!pm::help::ParseHelpSource(pm::test::Text(data, size), &lib, &error)) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    FUZZ_CHECK(pm::help::ValidateLibrary(lib, &error));
    const std::vector<uint8_t> image = pm::help::SerializeLibrary(lib);
    pm::help::Library back;
    FUZZ_CHECK(pm::help::ParseLibrary(image, &back, &error));
    FUZZ_CHECK(pm::test::SameLibrary(lib, back));
    return 0;
}
