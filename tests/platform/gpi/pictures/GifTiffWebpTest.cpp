// GIF, TIFF and WebP pictures: every kind the desktop takes decodes to its
// size with its pels in place (bottom row first) and its transparency as
// alpha, DecodePicture finds each by its signature, and damaged files are
// refused with a message, never read past their end.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "PictureMaker.h"
#include "gpi/BitmapDecode.h"
#include "gpi/PictureDecode.h"

namespace {

using pm::test::Near;

using pm::test::kCx;
using pm::test::kCy;
using pm::test::kProbes;
using pm::test::Probe;

using Decoder = bool (*)(std::span<const uint8_t>, pm::gpi::Surface*, std::string*);

struct Kind {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
    Decoder own;
    int tolerance;       // in each channel: lossy formats differ a little
    uint32_t leftAlpha;  // the alpha of the left half: 0xFF opaque, 0 clear
    bool later = false;  // the file goes on after the picture shown (a GIF's later frames)
};

const Kind kKinds[] = {
    {"GIF", [] { return pm::test::MakeGif(kCx, kCy); }, pm::gpi::DecodeGif, 0, 0xFF},
    {"GIF, interlaced", [] { return pm::test::MakeGif(kCx, kCy, false, true); }, pm::gpi::DecodeGif, 0, 0xFF},
    {"GIF, transparent left half", [] { return pm::test::MakeGif(kCx, kCy, true); }, pm::gpi::DecodeGif, 0, 0},
    {"GIF, first of two frames", [] { return pm::test::MakeGif(kCx, kCy, false, false, true); }, pm::gpi::DecodeGif, 0,
     0xFF, true},
    {"TIFF, uncompressed strips", [] { return pm::test::MakeTiff(kCx, kCy, COMPRESSION_NONE); }, pm::gpi::DecodeTiff, 0,
     0xFF},
    {"TIFF, PackBits", [] { return pm::test::MakeTiff(kCx, kCy, COMPRESSION_PACKBITS); }, pm::gpi::DecodeTiff, 0, 0xFF},
    {"TIFF, LZW tiles", [] { return pm::test::MakeTiff(kCx, kCy, COMPRESSION_LZW, true); }, pm::gpi::DecodeTiff, 0,
     0xFF},
    {"TIFF, Deflate with alpha", [] { return pm::test::MakeTiff(kCx, kCy, COMPRESSION_ADOBE_DEFLATE, false, true); },
     pm::gpi::DecodeTiff, 1, 0x80},
    {"TIFF, JPEG", [] { return pm::test::MakeTiff(kCx, kCy, COMPRESSION_JPEG); }, pm::gpi::DecodeTiff, 16, 0xFF},
    {"WebP, lossless", [] { return pm::test::MakeWebp(kCx, kCy, true); }, pm::gpi::DecodeWebp, 0, 0xFF},
    {"WebP, lossless with alpha", [] { return pm::test::MakeWebp(kCx, kCy, true, true); }, pm::gpi::DecodeWebp, 0,
     0x80},
    {"WebP, lossy", [] { return pm::test::MakeWebp(kCx, kCy, false); }, pm::gpi::DecodeWebp, 24, 0xFF},
    {"WebP, lossy with alpha", [] { return pm::test::MakeWebp(kCx, kCy, false, true); }, pm::gpi::DecodeWebp, 24, 0x80},
};

TEST(MorePictures, EveryKindDecodesToItsSizeAndPels) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        const std::vector<uint8_t> file = k.make();
        for (Decoder decode : {k.own, &pm::gpi::DecodePicture}) {
            pm::gpi::Surface s;
            std::string error;
            ASSERT_TRUE(decode(file, &s, &error)) << error;
            ASSERT_EQ(s.width, kCx);
            ASSERT_EQ(s.height, kCy);
            for (const Probe& p : kProbes) {
                const uint32_t got = s.At(p.x, p.y), alpha = p.x < kCx / 2 ? k.leftAlpha : 0xFF;
                EXPECT_EQ(got >> 24, alpha) << p.where;
                if (alpha == 0) continue;  // a clear pel's colour does not show
                EXPECT_TRUE(Near(got, p.rgb, k.tolerance))
                    << p.where << ": got " << std::hex << got << ", want " << p.rgb;
            }
        }
    }
}

// Every length short of the whole file is refused, by the format's own
// decoder and by DecodePicture (a GIF may lose its last two bytes, the
// frame's end and the file's, once its pels are all there; its later
// frames are never read). Under the address sanitizer this also shows that
// no byte past the end is read.
TEST(MorePictures, FilesCutShortAreRefused) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        if (k.later) continue;
        const std::vector<uint8_t> file = k.make();
        const size_t whole = k.own == pm::gpi::DecodeGif ? file.size() - 2 : file.size();
        for (size_t n = 0; n < whole; ++n) {
            // A copy of exactly n bytes, so reading past it is a fault.
            const std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(n));
            pm::gpi::Surface s;
            std::string error;
            ASSERT_FALSE(k.own(cut, &s, &error)) << "cut to " << n << " of " << file.size() << " bytes";
            EXPECT_FALSE(error.empty());
            ASSERT_FALSE(pm::gpi::DecodePicture(cut, &s, &error)) << "cut to " << n;
        }
    }
}

// A changed byte may still give a picture (none of these formats checks
// every byte), but never a wrong size or a fault.
TEST(MorePictures, ChangedBytesAreRefusedOrHarmless) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        const std::vector<uint8_t> file = k.make();
        for (size_t at = 0; at < file.size(); ++at) {
            std::vector<uint8_t> bad = file;
            bad[at] ^= 0xA5;
            pm::gpi::Surface s;
            std::string error;
            if (!pm::gpi::DecodePicture(bad, &s, &error)) {
                EXPECT_FALSE(error.empty()) << "byte " << at;
                continue;
            }
            EXPECT_GT(s.width, 0);
            EXPECT_EQ(s.pixels.size(), size_t(s.width) * size_t(s.height)) << "byte " << at;
        }
    }
}

TEST(MorePictures, SizesBeyondAPictureAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        Decoder decode;
    } cases[] = {
        {"GIF", pm::test::MakeGif(40000, 1), pm::gpi::DecodeGif},
        {"TIFF", pm::test::MakeTiff(40000, 1, COMPRESSION_LZW), pm::gpi::DecodeTiff},
        // A lossless header of 16000 x 16000 (width and height less one in
        // 14 bits each): within WebP's bound, over 64 M pels.
        {"WebP",
         {'R', 'I', 'F', 'F', 22, 0,    0,    0,    'W',  'E',  'B', 'P', 'V', 'P', '8',
          'L', 10,  0,   0,   0,  0x2F, 0x7F, 0xFE, 0x9F, 0x0F, 0,   0,   0,   0,   0},
         pm::gpi::DecodeWebp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pm::gpi::Surface s;
        std::string error;
        EXPECT_FALSE(c.decode(c.file, &s, &error));
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
}

TEST(MorePictures, AnAnimatedWebpAndAnEmptyGifSayWhy) {
    // A GIF with a screen but no picture: its trailer follows the header.
    const std::vector<uint8_t> empty = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, ';'};
    pm::gpi::Surface s;
    std::string error;
    EXPECT_FALSE(pm::gpi::DecodeGif(empty, &s, &error));
    EXPECT_NE(error.find("no picture"), std::string::npos) << error;
    // RIFF....WEBPVP8X with the animation flag set.
    std::vector<uint8_t> animated = {'R', 'I', 'F', 'F', 22, 0,    0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8',
                                     'X', 10,  0,   0,   0,  0x02, 0, 0, 0,   3,   0,   0,   3,   0,   0};
    EXPECT_FALSE(pm::gpi::DecodeWebp(animated, &s, &error));
    EXPECT_NE(error.find("animated"), std::string::npos) << error;
}

}  // namespace
