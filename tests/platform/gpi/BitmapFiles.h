// Fixture files and small bitmaps made in the test, for the decoder tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pm::test {

// The bytes of a fixture, or an empty vector when the folder is missing.
inline std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream f(std::string(TAMRIND_FIXTURES) + "/os2/" + name, std::ios::binary);
    if (!f) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}
inline uint32_t Get16(const std::vector<uint8_t>& v, size_t at) { return uint32_t(v[at] | (v[at + 1] << 8)); }
inline uint32_t Get32(const std::vector<uint8_t>& v, size_t at) { return Get16(v, at) | (Get16(v, at + 2) << 16); }

// A bitmap file: "BM" file header, an info header of cbFix bytes (12 gives
// the 1.x layout), the palette (0x00RRGGBB values), then the pel bytes.
inline std::vector<uint8_t> MakeBitmap(uint32_t cbFix, int cx, int cy, int bits, uint32_t compression,
                                       const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pels) {
    const size_t entry = cbFix == 12 ? 3 : 4;
    const size_t offBits = 14 + cbFix + palette.size() * entry;
    std::vector<uint8_t> v(offBits, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, uint32_t(offBits + pels.size()));
    Put32(v, 10, uint32_t(offBits));
    Put32(v, 14, cbFix);
    if (cbFix == 12) {
        Put16(v, 18, uint32_t(cx));
        Put16(v, 20, uint32_t(cy));
        Put16(v, 22, 1);
        Put16(v, 24, uint32_t(bits));
    } else {
        Put32(v, 18, uint32_t(cx));
        Put32(v, 22, uint32_t(cy));
        Put16(v, 26, 1);
        Put16(v, 28, uint32_t(bits));
        if (cbFix >= 20) Put32(v, 30, compression);
        if (cbFix >= 36) Put32(v, 46, uint32_t(palette.size()));
    }
    for (size_t i = 0; i < palette.size(); ++i) {
        size_t at = 14 + cbFix + i * entry;
        v[at] = uint8_t(palette[i]);
        v[at + 1] = uint8_t(palette[i] >> 8);
        v[at + 2] = uint8_t(palette[i] >> 16);
    }
    v.insert(v.end(), pels.begin(), pels.end());
    return v;
}

}  // namespace pm::test
