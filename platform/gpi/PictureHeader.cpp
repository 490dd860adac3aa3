// The header check of the host's picture formats, by hand from the formats'
// own layouts: PNG's IHDR chunk, JPEG's segments up to the frame header, the
// GIF screen descriptor, the first TIFF directory's size tags and WebP's
// chunk header (read by libwebp). Each reads a few bytes at a time, so a
// check costs the same for a small picture and a large one.
#include <webp/decode.h>

#include <cstring>

#include "gpi/BitmapDecode.h"
#include "PictureDecode.h"
#include "PictureLimits.h"

namespace pm::gpi {

namespace {

uint32_t Be(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

uint32_t Le(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

HeaderCheck Sized(const char* format, uint64_t cx, uint64_t cy, std::string* error) {
    if (cx == 0 || cy == 0) return Fail(error, std::string("a ") + format + " picture of no size"), HeaderCheck::Bad;
    if (!SizeAllowed(cx, cy)) return Fail(error, TooLarge(format, cx, cy)), HeaderCheck::Bad;
    return HeaderCheck::Good;
}

HeaderCheck Damaged(const char* format, std::string* error) {
    Fail(error, std::string("a damaged ") + format + " header");
    return HeaderCheck::Bad;
}

HeaderCheck Png(const PictureBytesAt& read, std::string* error) {
    uint8_t h[29];
    if (!read(0, h, sizeof h) || Be(h + 8, 4) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0)
        return Damaged("PNG", error);
    const uint32_t depth = h[24], colour = h[25];
    const bool depthFits = (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                           (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                           ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
    if (!depthFits || h[26] != 0 || h[27] != 0 || h[28] > 1) return Damaged("PNG", error);
    return Sized("PNG", Be(h + 16, 4), Be(h + 20, 4), error);
}

// The segments from the start of image to the first frame header, each
// skipped by its length.
HeaderCheck Jpeg(const PictureBytesAt& read, uint64_t cbFile, std::string* error) {
    uint64_t at = 2;
    for (int segments = 0; segments < 4096; ++segments) {
        uint8_t m[2];
        if (!read(at, m, 2) || m[0] != 0xFF) return Damaged("JPEG", error);
        if (m[1] == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        const uint8_t marker = m[1];
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            return Damaged("JPEG", error);  // no frame header before the data
        uint8_t len[2];
        if (!read(at + 2, len, 2) || Be(len, 2) < 2) return Damaged("JPEG", error);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            uint8_t f[6];
            if (Be(len, 2) < 8 || !read(at + 4, f, sizeof f) || f[5] == 0) return Damaged("JPEG", error);
            return Sized("JPEG", Be(f + 3, 2), Be(f + 1, 2), error);
        }
        at += 2 + Be(len, 2);
        if (at >= cbFile) break;
    }
    return Damaged("JPEG", error);
}

HeaderCheck Gif(const PictureBytesAt& read, std::string* error) {
    uint8_t h[10];
    if (!read(0, h, sizeof h)) return Damaged("GIF", error);
    return Sized("GIF", Le(h + 6, 2), Le(h + 8, 2), error);
}

// A classic TIFF's first directory: its ImageWidth and ImageLength tags.
HeaderCheck Tiff(const PictureBytesAt& read, uint64_t cbFile, std::string* error) {
    uint8_t h[8];
    if (!read(0, h, sizeof h)) return Damaged("TIFF", error);
    const bool big = h[0] == 'M';
    auto num = [big](const uint8_t* p, int n) { return big ? Be(p, n) : Le(p, n); };
    const uint64_t dir = num(h + 4, 4);
    uint8_t count[2];
    if (dir < 8 || dir + 2 > cbFile || !read(dir, count, 2)) return Damaged("TIFF", error);
    uint64_t cx = 0, cy = 0;
    for (uint32_t i = 0; i < num(count, 2); ++i) {
        uint8_t e[12];
        if (!read(dir + 2 + 12 * uint64_t(i), e, sizeof e)) return Damaged("TIFF", error);
        const uint32_t tag = num(e, 2), type = num(e + 2, 2);
        // SHORT or LONG, held in the entry itself; the first entry of each
        // counts, as for the decoder, and one of another type is passed over.
        uint64_t& size = tag == 256 ? cx : cy;
        if ((tag != 256 && tag != 257) || size != 0 || (type != 3 && type != 4)) continue;
        size = type == 3 ? num(e + 8, 2) : num(e + 8, 4);
    }
    return Sized("TIFF", cx, cy, error);
}

HeaderCheck Webp(const PictureBytesAt& read, uint64_t cbFile, std::string* error) {
    // The chunk headers libwebp needs to tell the size lie in the first 30
    // bytes (VP8X, VP8L or VP8).
    uint8_t h[64];
    const size_t n = size_t(std::min<uint64_t>(sizeof h, cbFile));
    int cx = 0, cy = 0;
    if (!read(0, h, n) || !WebPGetInfo(h, n, &cx, &cy)) return Damaged("WebP", error);
    return Sized("WebP", uint64_t(cx), uint64_t(cy), error);
}

}  // namespace

HeaderCheck CheckPictureHeader(const PictureBytesAt& read, uint64_t cbFile, std::string* error) {
    uint8_t head[12] = {};
    const std::span<const uint8_t> start(head, size_t(std::min<uint64_t>(sizeof head, cbFile)));
    if (!read(0, head, start.size())) return HeaderCheck::NotThisKind;
    // The classic TIFF layout only; BigTIFF is left to the decoder.
    const bool bigTiff = LooksLikeTiff(start) && (head[2] == 43 || head[3] == 43);
    if (LooksLikePng(start)) return Png(read, error);
    if (LooksLikeJpeg(start)) return Jpeg(read, cbFile, error);
    if (LooksLikeGif(start)) return Gif(read, error);
    if (LooksLikeTiff(start) && !bigTiff) return Tiff(read, cbFile, error);
    if (LooksLikeWebp(start)) return Webp(read, cbFile, error);
    return HeaderCheck::NotThisKind;
}

}  // namespace pm::gpi
