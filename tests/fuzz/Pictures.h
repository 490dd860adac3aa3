// What every picture decoder promises of a picture it accepts.
#pragma once

#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "gpi/Surface.h"

namespace pm::test {

inline void CheckSurface(const pm::gpi::Surface& s) {
    FUZZ_CHECK(s.width > 0 && s.height > 0);
    FUZZ_CHECK(s.width <= 32768 && s.height <= 32768);
    FUZZ_CHECK(s.pixels.size() == size_t(s.width) * size_t(s.height));
}

// Runs a decoder over the input (copied to a block of exactly its size, so
// a read past its end shows): a refusal comes with a message, a picture is
// a whole surface.
using Decoder = bool (*)(std::span<const uint8_t>, pm::gpi::Surface*, std::string*);

inline int DecodeAndCheck(Decoder decode, const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    pm::gpi::Surface surface;
    std::string error;
    if (decode(bytes, &surface, &error))
        CheckSurface(surface);
    else
        FUZZ_CHECK(!error.empty());
    return 0;
}

}  // namespace pm::test
