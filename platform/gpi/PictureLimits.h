// What every decoder of the host's picture formats holds to: the largest
// picture taken, the pel they make, and a refusal with its reason.
#pragma once

#include <cstdint>
#include <string>

#include "gpi/Surface.h"

namespace pm::gpi {

inline constexpr uint64_t kMaxPictureSide = 32768;
inline constexpr uint64_t kMaxPicturePels = uint64_t(64) << 20;

inline bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

inline bool SizeAllowed(uint64_t cx, uint64_t cy) {
    return cx > 0 && cy > 0 && cx <= kMaxPictureSide && cy <= kMaxPictureSide && cx * cy <= kMaxPicturePels;
}

inline std::string TooLarge(const char* format, uint64_t cx, uint64_t cy) {
    return std::string(format) + " picture too large (" + std::to_string(cx) + " x " + std::to_string(cy) + ")";
}

inline Pixel Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return (a << 24) | (r << 16) | (g << 8) | b; }

}  // namespace pm::gpi
