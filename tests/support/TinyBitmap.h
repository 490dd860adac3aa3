// A small picture for the tests that need a real bitmap file: the OS/2 1.x
// format (a 12-byte info header), 24 bits a pel, rows bottom first, each
// padded to four bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace pm::test {

// cx by cy pels given as 0xRRGGBB, the bottom row first.
inline std::string TinyBitmap(unsigned cx, unsigned cy, std::initializer_list<uint32_t> rgbPels) {
    const unsigned cbRow = (cx * 3 + 3) / 4 * 4, offBits = 14 + 12;
    std::string b = "BM";
    auto u16 = [&b](unsigned v) { b += char(v & 0xFF), b += char(v >> 8 & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(offBits + cbRow * cy), u16(0), u16(0), u32(offBits);  // file header
    u32(12), u16(cx), u16(cy), u16(1), u16(24);               // info header: one plane
    const uint32_t* pel = rgbPels.begin();
    for (unsigned y = 0; y < cy; ++y) {
        for (unsigned x = 0; x < cx; ++x, ++pel) {
            const uint32_t rgb = pel < rgbPels.end() ? *pel : 0;
            b += char(rgb & 0xFF), b += char(rgb >> 8 & 0xFF), b += char(rgb >> 16 & 0xFF);  // blue, green, red
        }
        b.append(cbRow - cx * 3, '\0');
    }
    return b;
}

// One pel of that colour: files of different colours differ in their bytes.
inline std::string TinyBitmap(uint32_t rgb) { return TinyBitmap(1, 1, {rgb}); }

}  // namespace pm::test
