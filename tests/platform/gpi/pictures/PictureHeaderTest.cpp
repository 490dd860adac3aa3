// The header check of the host's picture formats: good headers of every
// kind the encoders make pass, damaged ones and pictures over the limits are
// refused with a reason, other files are left to the decoders; only a few
// bytes of each file are read, however large it is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PictureMaker.h"
#include "gpi/BitmapDecode.h"

namespace {

using pm::gpi::HeaderCheck;

// What one header check gave back, kept together so that a test can look at the verdict, the
// reason and the reading cost of the same call.
struct Checked {
    HeaderCheck result;
    std::string error;
    // Sum of the sizes of the reads that succeeded; a refused read adds nothing, and bytes read
    // twice count twice.
    size_t cbRead = 0;
};

// Plays the file from memory: the check gets a read callback and the total size, so whatever it
// fetches passes through the lambda and is counted there.
Checked Check(const std::vector<uint8_t>& bytes) {
    Checked c;
    c.result = pm::gpi::CheckPictureHeader(
        [&](uint64_t offset, void* to, size_t n) {
            // A read that runs past the end fails whole, with no partial copy.
            if (offset + n > bytes.size()) return false;
            // An empty vector may have a null data(), which memcpy must not be given even for no
            // bytes.
            if (n) std::memcpy(to, bytes.data() + offset, n);
            c.cbRead += n;
            return true;
        },
        bytes.size(), &c.error);
    return c;
}

// The length is passed because the texts hold zero bytes, at which a plain C string would end.
std::vector<uint8_t> Bytes(const char* text, size_t n) { return std::vector<uint8_t>(text, text + n); }

// A JPEG with an application segment of n bytes (as a camera's metadata)
// after its start marker.
std::vector<uint8_t> BehindASegment(std::vector<uint8_t> jpeg, size_t n) {
    // The big-endian length counts its own two bytes but not the marker: for n = 60000 it is
    // 60002, stored as EA 62. It has 16 bits, so n may be at most 65533.
    std::vector<uint8_t> segment = {0xFF, 0xE1, uint8_t((n + 2) >> 8), uint8_t(n + 2)};
    segment.resize(4 + n, 'x');
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// The JPEG with its frame header's row count set to 0.
std::vector<uint8_t> NoRows(std::vector<uint8_t> jpeg) {
    // Finds a baseline frame header (FF C0) only; a progressive JPEG would come back unchanged.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // After the marker come two length bytes and the precision, so the row count is at i +
            // 5 and i + 6.
            jpeg[i + 5] = jpeg[i + 6] = 0;
            break;
        }
    return jpeg;
}

// Works on a copy, so one good picture serves several cases; at() throws if the offset lies
// outside it.
std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

TEST(PictureHeader, GoodHeadersPassReadingOnlyAFewBytes) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"PNG", pm::test::MakePng(300, 200, {PNG_COLOR_TYPE_RGB, 8, false})},
        {"PNG, palette", pm::test::MakePng(30, 20, {PNG_COLOR_TYPE_PALETTE, 8, false})},
        {"PNG, grey and alpha, 16 bits", pm::test::MakePng(30, 20, {PNG_COLOR_TYPE_GRAY_ALPHA, 16, true})},
        {"JPEG", pm::test::MakeJpeg(300, 200)},
        {"JPEG, progressive grey", pm::test::MakeJpeg(30, 20, 1, true)},
        {"JPEG behind 60 KB of metadata", BehindASegment(pm::test::MakeJpeg(30, 20), 60000)},
        {"GIF", pm::test::MakeGif(300, 200)},
        {"TIFF in strips", pm::test::MakeTiff(64, 48, COMPRESSION_NONE)},
        {"TIFF in tiles, Deflate", pm::test::MakeTiff(64, 48, COMPRESSION_ADOBE_DEFLATE, true)},
        {"WebP, lossy", pm::test::MakeWebp(300, 200, false)},
        {"WebP, lossless with alpha", pm::test::MakeWebp(30, 20, true, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked got = Check(c.bytes);
        EXPECT_EQ(got.result, HeaderCheck::Good) << got.error;
        // The bound holds for the 60 KB case too, so the check has to step over the metadata by
        // its length instead of reading it.
        EXPECT_LE(got.cbRead, 160u);
    }
}

TEST(PictureHeader, BadHeadersAreRefusedWithTheirReason) {
    const std::vector<uint8_t> png = pm::test::MakePng(30, 20, {PNG_COLOR_TYPE_RGB, 8, false});
    const std::vector<uint8_t> jpeg = pm::test::MakeJpeg(30, 20);
    const std::vector<uint8_t> tiff = pm::test::MakeTiff(16, 16, COMPRESSION_NONE);
    std::vector<uint8_t> wide = png;
    // IHDR's big-endian width is at bytes 16 to 19, after signature, chunk length and type. The
    // chunk's CRC is left stale, yet the expected reason is the size.
    wide[16] = 0x00, wide[17] = 0x01, wide[18] = 0x00, wide[19] = 0x00;  // 65536 pels wide
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* told;
    } cases[] = {
        {"a PNG signature alone", Cut(png, 8), "damaged PNG header"},
        {"a PNG without IHDR first", WithByte(png, 12, 'X'), "damaged PNG header"},
        {"a PNG of 3 bits a channel", WithByte(png, 24, 3), "damaged PNG header"},
        {"a PNG too wide", wide, "PNG picture too large (65536 x 20)"},
        {"a JPEG whose scan comes before its frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08}, "damaged JPEG header"},
        {"a JPEG cut inside its metadata", Cut(BehindASegment(jpeg, 60000), 30000), "damaged JPEG header"},
        {"a JPEG of no rows", NoRows(jpeg), "JPEG picture of no size"},
        {"a GIF of no size", Bytes("GIF89a\0\0\0\0\0\0\0", 13), "GIF picture of no size"},
        {"a TIFF whose directory lies past its end", WithByte(tiff, 7, 0x40), "damaged TIFF header"},
        {"a WebP of a RIFF header only", Bytes("RIFF\x20\0\0\0WEBPVP8 ", 16), "damaged WebP header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked got = Check(c.bytes);
        EXPECT_EQ(got.result, HeaderCheck::Bad);
        // Looks for a part of the message, so the wording around it may vary.
        EXPECT_NE(got.error.find(c.told), std::string::npos) << got.error;
        EXPECT_FALSE(got.error.empty());
    }
}

TEST(PictureHeader, OtherFilesAreLeftToTheDecoders) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"an OS/2 bitmap", Bytes("BM\x1a\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0\x01\0\x01\0\x01\0\x18\0", 26)},
        {"text", Bytes("not a picture at all", 20)},
        {"BigTIFF", Bytes("II+\0\x08\0\0\0\x10\0\0\0\0\0\0\0", 16)},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the verdict counts here; the empty file must give it as well, though nothing can be
        // read from it.
        EXPECT_EQ(Check(c.bytes).result, HeaderCheck::NotThisKind);
    }
}

}  // namespace
