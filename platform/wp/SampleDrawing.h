// The sample pictures drawn by code, and the OS/2 2.x bitmap writer they
// are stored with. The build draws them once (tools/drawsamples); the
// program writes the files it kept (Samples.h).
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

// The samples, each a whole bitmap file: 8 bits (a pod, a dusk sky) and 4
// bits (stripes, ripples), 320 x 240.
std::vector<uint8_t> DrawPod();
std::vector<uint8_t> DrawDusk();
std::vector<uint8_t> DrawStripes();
std::vector<uint8_t> DrawRipples();

}  // namespace pm::wp
