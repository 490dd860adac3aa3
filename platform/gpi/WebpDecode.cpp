// WebP through libwebp, from memory: lossy and lossless pictures, with
// their alpha. An animation is refused with that reason (its frames need
// the demuxer, which the desktop does without).
#include <webp/decode.h>

#include <cstring>
#include <vector>

#include "PictureDecode.h"
#include "PictureLimits.h"

namespace pm::gpi {

bool LooksLikeWebp(std::span<const uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

bool DecodeWebp(std::span<const uint8_t> bytes, Surface* out, std::string* error) {
    if (!LooksLikeWebp(bytes)) return Fail(error, "not a WebP file");
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return Fail(error, "damaged WebP file: its header cannot be read");
    if (features.has_animation) return Fail(error, "animated WebP file: only still pictures are shown");
    const int cx = features.width, cy = features.height;
    if (!SizeAllowed(uint64_t(cx), uint64_t(cy))) return Fail(error, TooLarge("WebP", uint64_t(cx), uint64_t(cy)));
    const size_t stride = size_t(cx) * 4;
    std::vector<uint8_t> rgba(stride * size_t(cy));
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), rgba.data(), rgba.size(), int(stride)))
        return Fail(error, "damaged WebP file: its pels cannot be decoded");
    Surface s(cx, cy);
    // The file's first row is the top one; the surface keeps the bottom first.
    for (int y = 0; y < cy; ++y) {
        const uint8_t* src = rgba.data() + size_t(cy - 1 - y) * stride;
        Pixel* dst = s.Row(y);
        for (int x = 0; x < cx; ++x, src += 4) dst[x] = Pack(src[0], src[1], src[2], src[3]);
    }
    *out = std::move(s);
    return true;
}

}  // namespace pm::gpi
