// The real OS/2 profiles of the shared fixtures, read in place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pm::test {

inline std::filesystem::path FixturePath(const char* name) {
    return std::filesystem::path(TAMRIND_FIXTURES) / "os2" / name;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace pm::test

// Skips the test when the fixture is not there.
#define REQUIRE_FIXTURE(name)                                                                   \
    do {                                                                                        \
        if (!std::filesystem::exists(pm::test::FixturePath(name)))                              \
            GTEST_SKIP() << "fixture " << pm::test::FixturePath(name) << " not found; skipped"; \
    } while (0)
