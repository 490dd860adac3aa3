// The sample pictures and the bitmap writer they are stored with.
#include <gtest/gtest.h>

#include <set>

#include "WpTestSupport.h"
#include "gpi/BitmapDecode.h"
#include "wp/Desktop.h"
#include "wp/Samples.h"

namespace {

namespace fs = std::filesystem;

// Odd widths need row padding; 4-bit rows split pels across bytes.
TEST(Os2BitmapWriter, DecodesPelForPel) {
    // At 4 bits, 3 pels fill a byte and a half; at 8 bits, rows of 5 and 9 pels are not a multiple
    // of four bytes. The 16 and 256 colours fill their palettes, 2 and 200 leave them partly used.
    struct Case {
        int cx, cy, bitCount, colours;
    } cases[] = {{3, 2, 4, 16}, {5, 3, 8, 200}, {1, 1, 4, 2}, {9, 4, 8, 256}};
    for (const Case& c : cases) {
        std::vector<uint32_t> palette(size_t(c.colours));
        // The three channels step by 1, 3 and 5, so entry 0 is 0x102030 and entry 1 is 0x112335.
        // No two entries are equal, so a wrong index or swapped channels show up as a wrong
        // colour.
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint32_t(i * 0x010305 + 0x102030) & 0xFFFFFF;
        std::vector<uint8_t> pels(size_t(c.cx * c.cy));
        // The remainder keeps each index inside the palette, which the writer insists on. The 3 x
        // 2 case gets 3, 10, 1, 8, 15, 6.
        for (size_t i = 0; i < pels.size(); ++i) pels[i] = uint8_t((i * 7 + 3) % size_t(c.colours));
        const std::vector<uint8_t> file = pm::wp::EncodeOs2Bitmap(c.cx, c.cy, c.bitCount, palette, pels);
        pm::gpi::Surface surface;
        pm::gpi::BitmapFacts facts;
        std::string error;
        ASSERT_TRUE(pm::gpi::DecodeBitmap(file, &surface, &error, &facts)) << c.cx << "x" << c.cy << ": " << error;
        EXPECT_EQ(facts.cbFix, 64u);
        EXPECT_EQ(facts.bitCount, c.bitCount);
        ASSERT_EQ(surface.width, c.cx);
        ASSERT_EQ(surface.height, c.cy);
        // The writer takes its indices in the row order the surface uses, row 0 first, so no flip
        // is needed here. The mask drops alpha, which the palette lacks.
        for (int y = 0; y < c.cy; ++y)
            for (int x = 0; x < c.cx; ++x)
                EXPECT_EQ(surface.At(x, y) & 0xFFFFFF, palette[pels[size_t(y * c.cx + x)]])
                    << c.cx << "x" << c.cy << " at " << x << "," << y;
    }
}

// An empty result is the refusal. Each call breaks one rule and keeps the others, so no other
// check can hide a missing one.
TEST(Os2BitmapWriter, RefusesArgumentsThatDoNotFit) {
    const uint32_t two[] = {0, 0xFFFFFF};
    // One more than the 16 entries a 4-bit index can reach.
    const std::vector<uint32_t> many(17, 0);
    const uint8_t pels[] = {0, 1, 1, 0};
    const uint8_t outside[] = {0, 1, 2, 0};
    EXPECT_TRUE(pm::wp::EncodeOs2Bitmap(2, 2, 24, two, pels).empty()) << "bit count";
    EXPECT_TRUE(pm::wp::EncodeOs2Bitmap(2, 2, 4, many, pels).empty()) << "palette too large";
    EXPECT_TRUE(pm::wp::EncodeOs2Bitmap(3, 2, 4, two, pels).empty()) << "pel count";
    EXPECT_TRUE(pm::wp::EncodeOs2Bitmap(2, 2, 4, two, outside).empty()) << "index outside the palette";
    // No pels is the right count for 0 x 0, so only the size itself can be refused.
    EXPECT_TRUE(pm::wp::EncodeOs2Bitmap(0, 0, 4, two, {}).empty()) << "empty";
}

TEST(Samples, FirstStartWritesThemAndKeepsFilesThatExist) {
    pm::test::Session session;
    const fs::path dir = session.Prefix().Drive('C') / "OS2" / "BITMAP";
    // This must be in place before the desktop starts, since that start writes the samples.
    pm::test::WriteFile(dir / "DUSK.BMP", "mine");
    ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);
    EXPECT_EQ(pm::test::ReadFile(dir / "DUSK.BMP"), "mine");
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GE(pm::wp::SamplePictures().size(), 3u);
    for (const pm::wp::SamplePicture& sample : pm::wp::SamplePictures()) {
        if (std::string(sample.name) == "DUSK.BMP") continue;
        const std::string stored = pm::test::ReadFile(dir / sample.name);
        EXPECT_EQ(stored, std::string(sample.file.begin(), sample.file.end())) << sample.name;
    }
    EXPECT_TRUE(fs::exists(dir / "TAMRIND.BMP")) << "the initial target";
}

// Each sample is a real picture: it decodes with its stated depth and uses
// many colours (it is not blank or a single flat field); the file the build
// kept is the one its drawing makes now.
TEST(Samples, EachDecodesAsAPictureTheBuildDrew) {
    for (const pm::wp::SamplePicture& sample : pm::wp::SamplePictures()) {
        const std::vector<uint8_t> file(sample.file.begin(), sample.file.end());
        // Comparing to a bool keeps the bytes of both files out of the failure message.
        EXPECT_TRUE(file == sample.draw()) << sample.name << ": the kept file differs from the drawing";
        pm::gpi::Surface surface;
        pm::gpi::BitmapFacts facts;
        std::string error;
        ASSERT_TRUE(pm::gpi::DecodeBitmap(file, &surface, &error, &facts)) << sample.name << ": " << error;
        EXPECT_EQ(facts.bitCount, sample.bitCount) << sample.name;
        EXPECT_GE(surface.width, 160) << sample.name;
        // The set holds each pel value once, so its size is the number of different colours.
        std::set<uint32_t> colours(surface.pixels.begin(), surface.pixels.end());
        EXPECT_GE(colours.size(), 12u) << sample.name;
    }
}

}  // namespace
