// PKUNZIP2's check of an untrusted archive: any bytes as a .ZIP file are
// unpacked or refused with one of its exit codes, and whatever they hold,
// nothing is written outside the target folder.
#include <fstream>

#include "FuzzSupport.h"
#include "pkunzip2/Extract.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = pm::test::Scratch() / "unzip";
    const fs::path archive = dir / "IN.ZIP";
    const fs::path target = dir / "out" / "target";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "out", ec);
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Small bounds, so that a bomb is cut short quickly.
    pkunzip2::Limits limits;
    limits.maxTotal = 4u << 20;
    limits.ratioFloor = 1u << 20;
    const pkunzip2::Status status = pkunzip2::Extract(archive, target, true, limits);
    FUZZ_CHECK(status >= pkunzip2::kOk && status <= pkunzip2::kWriteFailed);
    // Only the archive and the target folder are there.
    for (const auto& e : fs::directory_iterator(dir)) FUZZ_CHECK(e.path() == archive || e.path() == dir / "out");
    for (const auto& e : fs::directory_iterator(dir / "out")) FUZZ_CHECK(e.path() == target);
    for (auto it = fs::recursive_directory_iterator(dir / "out"); it != fs::recursive_directory_iterator(); ++it)
        FUZZ_CHECK(!it->is_symlink());
    return 0;
}
