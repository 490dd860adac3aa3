// Sample pictures of our own, drawn by code, that the first start of a
// prefix puts in \OS2\BITMAP\ of the boot drive, and the OS/2 2.x bitmap
// writer they are stored with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pm::wp {

// An OS/2 2.x bitmap file (14-byte file header, 64-byte info header, 4-byte
// palette entries, rows bottom-up padded to 4 bytes, no compression) of
// palette indices: bitCount 4 or 8, palette 0xRRGGBB of at most 1 << bitCount
// entries, indices cx * cy with row 0 at the bottom. Empty when the
// arguments do not fit together.
std::vector<uint8_t> EncodeOs2Bitmap(int cx, int cy, int bitCount, std::span<const uint32_t> palette,
                                     std::span<const uint8_t> indices);

struct SamplePicture {
    const char* name;  // file name in \OS2\BITMAP\ (8.3, upper case)
    int bitCount;
    std::vector<uint8_t> (*make)();
};

// The samples, in the order they are written. The first, named by the build
// (dos::FirstSampleName), is also the initial target of a program that
// copies pictures onto it.
std::span<const SamplePicture> SamplePictures();

}  // namespace pm::wp
