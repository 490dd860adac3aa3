// PNG and JPEG pictures: every kind of file decodes to its size with its
// pels in place (bottom row first), DecodePicture finds them by their
// signature, and damaged files (cut short, bytes changed, absurd sizes) are
// refused without reading past their end.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "PictureMaker.h"
#include "gpi/BitmapDecode.h"
#include "gpi/PictureDecode.h"

namespace {

using pm::test::MakeJpeg;
using pm::test::MakePng;
using pm::test::Near;
using pm::test::PngKind;

using pm::test::kCx;
using pm::test::kCy;
using pm::test::kProbes;
using pm::test::Probe;

uint32_t Grey(uint32_t rgb) {
    const uint32_t v = ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3;
    return v << 16 | v << 8 | v;
}

using Decoder = bool (*)(std::span<const uint8_t>, pm::gpi::Surface*, std::string*);

// Decodes through the format's own decoder and through DecodePicture; only
// the results of the right size are returned, so two mean both are right.
std::vector<pm::gpi::Surface> DecodeBothWays(const std::vector<uint8_t>& file, Decoder own) {
    std::vector<pm::gpi::Surface> out;
    for (Decoder decode : {own, &pm::gpi::DecodePicture}) {
        pm::gpi::Surface s;
        std::string error;
        if (!decode(file, &s, &error))
            ADD_FAILURE() << "refused: " << error;
        else if (s.width != kCx || s.height != kCy)
            ADD_FAILURE() << "decoded to " << s.width << " x " << s.height;
        else
            out.push_back(std::move(s));
    }
    return out;
}

TEST(PngPictures, EveryKindDecodesToItsSizeAndPels) {
    struct Case {
        const char* what;
        PngKind kind;
        bool grey, alpha;
    } cases[] = {
        {"RGB, 8 bits", {PNG_COLOR_TYPE_RGB, 8, false}, false, false},
        {"RGBA, 8 bits", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, false, true},
        {"RGB, 16 bits", {PNG_COLOR_TYPE_RGB, 16, false}, false, false},
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8, false}, false, false},
        {"grey", {PNG_COLOR_TYPE_GRAY, 8, false}, true, false},
        {"grey and alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false}, true, true},
        {"interlaced RGB", {PNG_COLOR_TYPE_RGB, 8, true}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<pm::gpi::Surface> decoded = DecodeBothWays(MakePng(kCx, kCy, c.kind), &pm::gpi::DecodePng);
        ASSERT_EQ(decoded.size(), 2u);
        for (const pm::gpi::Surface& s : decoded) {
            for (const Probe& p : kProbes) {
                const uint32_t want = c.grey ? Grey(p.rgb) : p.rgb;
                const uint32_t alpha = c.alpha && p.x < kCx / 2 ? 0x80u : 0xFFu;
                EXPECT_EQ(s.At(p.x, p.y), alpha << 24 | want) << p.where;
            }
        }
    }
}

TEST(JpegPictures, EveryKindDecodesToItsSizeAndPels) {
    struct Case {
        const char* what;
        int components;
        bool progressive;
    } cases[] = {
        {"colour, baseline", 3, false},
        {"colour, progressive", 3, true},
        {"grey", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<pm::gpi::Surface> decoded =
            DecodeBothWays(MakeJpeg(kCx, kCy, c.components, c.progressive), &pm::gpi::DecodeJpeg);
        ASSERT_EQ(decoded.size(), 2u);
        for (const pm::gpi::Surface& s : decoded) {
            for (const Probe& p : kProbes) {
                const uint32_t want = c.components == 1 ? Grey(p.rgb) : p.rgb;
                const uint32_t got = s.At(p.x, p.y);
                EXPECT_EQ(got >> 24, 0xFFu) << p.where;
                EXPECT_TRUE(Near(got, want, 12)) << p.where << ": got " << std::hex << got << ", want " << want;
            }
        }
    }
}

// A JPEG wanted no larger than some size is decoded at the largest
// reduction (a half, a quarter, an eighth) that stays at least that size,
// its pels still in place; DecodePictureAtLeast does the same.
TEST(JpegPictures, AReducedDecodeStaysAtLeastTheSizeAsked) {
    const std::vector<uint8_t> jpeg = MakeJpeg(64, 48);
    const struct {
        int cxAtLeast, cyAtLeast;
        int cx, cy;
    } cases[] = {
        {0, 0, 64, 48},   {64, 48, 64, 48}, {33, 10, 64, 48}, {32, 24, 32, 24},
        {16, 12, 16, 12}, {9, 6, 16, 12},   {1, 1, 8, 6},
    };
    int cx = 0, cy = 0;
    ASSERT_TRUE(pm::gpi::ReducibleSize(jpeg, &cx, &cy));
    EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(64, 48));
    EXPECT_FALSE(pm::gpi::ReducibleSize(MakePng(4, 4, {PNG_COLOR_TYPE_RGB, 8, false}), &cx, &cy));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cxAtLeast) + " x " + std::to_string(c.cyAtLeast));
        pm::gpi::Surface own, any;
        std::string error;
        ASSERT_TRUE(pm::gpi::DecodeJpegAtLeast(jpeg, &own, &error, c.cxAtLeast, c.cyAtLeast)) << error;
        ASSERT_TRUE(pm::gpi::DecodePictureAtLeast(jpeg, &any, &error, c.cxAtLeast, c.cyAtLeast)) << error;
        for (const pm::gpi::Surface* s : {&own, &any}) {
            ASSERT_EQ(std::make_pair(s->width, s->height), std::make_pair(c.cx, c.cy));
            // Red top left, white bottom right.
            EXPECT_TRUE(Near(s->At(1, s->height - 2), 0xE00000, 16)) << std::hex << s->At(1, s->height - 2);
            EXPECT_TRUE(Near(s->At(s->width - 2, 1), 0xFFFFFF, 16)) << std::hex << s->At(s->width - 2, 1);
        }
    }
}

// A grey progressive JPEG in a valid script of many scans: the DC, then
// every AC coefficient on its own, sent in `passes` steps of one bit.
std::vector<uint8_t> JpegOfManyScans(int passes) {
    std::vector<jpeg_scan_info> scans = {{1, {0}, 0, 0, 0, 0}};
    for (int k = 1; k < 64; ++k) {
        scans.push_back({1, {0}, k, k, 0, passes - 1});
        for (int al = passes - 2; al >= 0; --al) scans.push_back({1, {0}, k, k, al + 1, al});
    }
    return MakeJpeg(kCx, kCy, 1, false, pm::test::Quadrants, scans);
}

TEST(JpegPictures, AFileOfTooManyScansIsRefused) {
    const std::vector<uint8_t> few = JpegOfManyScans(1), many = JpegOfManyScans(5);  // 64 and 316 scans
    pm::gpi::Surface s;
    std::string error;
    EXPECT_TRUE(pm::gpi::DecodeJpeg(few, &s, &error)) << error;
    EXPECT_EQ(s.width, kCx);
    EXPECT_FALSE(pm::gpi::DecodeJpeg(many, &s, &error));
    EXPECT_NE(error.find("more than 100 scans"), std::string::npos) << error;
    EXPECT_FALSE(pm::gpi::DecodePicture(many, &s, &error));
}

// Every length short of the whole file is refused, by the format's own
// decoder and by DecodePicture. Under the address sanitizer this also shows
// that no byte past the end is read.
TEST(DamagedPictures, FilesCutShortAreRefused) {
    const std::vector<uint8_t> png = MakePng(kCx, kCy, {PNG_COLOR_TYPE_RGB, 8, false});
    const std::vector<uint8_t> jpeg = MakeJpeg(kCx, kCy);
    for (const auto* file : {&png, &jpeg}) {
        const bool isPng = file == &png;
        for (size_t n = 0; n < file->size(); ++n) {
            // A copy of exactly n bytes, so reading past it is a fault.
            const std::vector<uint8_t> cut(file->begin(), file->begin() + std::ptrdiff_t(n));
            pm::gpi::Surface s;
            std::string error;
            const bool ok = isPng ? pm::gpi::DecodePng(cut, &s, &error) : pm::gpi::DecodeJpeg(cut, &s, &error);
            ASSERT_FALSE(ok) << (isPng ? "PNG" : "JPEG") << " cut to " << n << " of " << file->size() << " bytes";
            EXPECT_FALSE(error.empty());
            ASSERT_FALSE(pm::gpi::DecodePicture(cut, &s, &error)) << "cut to " << n;
        }
    }
}

// PNG chunks carry a checksum: any changed byte after the signature is
// caught. JPEG has none, so a changed byte may still give a picture, but
// never a wrong size or a fault.
TEST(DamagedPictures, ChangedBytesAreRefusedOrHarmless) {
    const std::vector<uint8_t> png = MakePng(kCx, kCy, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false});
    for (size_t at = 8; at < png.size(); ++at) {
        std::vector<uint8_t> bad = png;
        bad[at] ^= 0x55;
        pm::gpi::Surface s;
        std::string error;
        ASSERT_FALSE(pm::gpi::DecodePng(bad, &s, &error)) << "PNG byte " << at << " changed";
    }
    const std::vector<uint8_t> jpeg = MakeJpeg(kCx, kCy);
    int refused = 0;
    for (size_t at = 2; at < jpeg.size(); ++at) {
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0xFF)}) {
            std::vector<uint8_t> bad = jpeg;
            bad[at] ^= mask;
            pm::gpi::Surface s;
            std::string error;
            if (!pm::gpi::DecodeJpeg(bad, &s, &error)) {
                ++refused;
                EXPECT_FALSE(error.empty());
                continue;
            }
            EXPECT_EQ(s.pixels.size(), size_t(s.width) * size_t(s.height)) << "JPEG byte " << at;
            EXPECT_GT(s.width, 0);
            EXPECT_GT(s.height, 0);
        }
    }
    EXPECT_GT(refused, 0) << "no changed JPEG was refused: the decoder's warnings are ignored";
}

TEST(DamagedPictures, SizesBeyondAPictureAreRefusedBeforeDecoding) {
    std::string error;
    pm::gpi::Surface s;
    // 40000 pels wide: over the 32768 a side that bitmaps are held to as well.
    const std::vector<uint8_t> widePng = MakePng(40000, 1, {PNG_COLOR_TYPE_GRAY, 8, false});
    EXPECT_FALSE(pm::gpi::DecodePng(widePng, &s, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    const std::vector<uint8_t> wideJpeg = MakeJpeg(40000, 8, 1);
    EXPECT_FALSE(pm::gpi::DecodeJpeg(wideJpeg, &s, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace
