/*
 * Exercises scaling, loading and drawing of bitmaps and pointers on a small test screen. Two
 * bitmaps made in memory are registered as resources of a made-up module before any test runs, and
 * the tests load them by number through that module. Drawing is judged by reading single pels back
 * and by counting those that no longer hold the sentinel value. Screen positions include the
 * origin given to the screen, so a picture drawn at (1, 1) with origin (1, 1) starts at (2, 2).
 */
#include <gtest/gtest.h>

#include "BitmapFiles.h"
#include "GpiTestSupport.h"
#include "gpi/Bitmap.h"
#include "res/Resources.h"

using namespace pm::test;
using pm::gpi::Pixel;
using pm::gpi::Surface;

namespace {

constexpr HMODULE kModule = 0x4D00;
const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// A 4 x 2 picture: left half red, right half blue; and a 2 x 1 two-colour one.
const std::vector<uint8_t> kHalves = MakeBitmap(
    12, 4, 2, 24, 0, {}, {0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0});
// The byte 0x80 sets only the first pel, so the row is a 1 (white) followed by a 0 (black).
const std::vector<uint8_t> kMono = MakeBitmap(12, 2, 1, 1, 0, {0x000000, 0xFFFFFF}, {0x80, 0, 0, 0});
// The entries point into the vectors above, which must therefore be defined first and stay
// unchanged. The zero entry closes the list.
const pm::res::ResourceEntry kResources[] = {
    {RT_BITMAP, 430, kHalves.data(), kHalves.size()},
    {RT_BITMAP, 431, kMono.data(), kMono.size()},
    {0, 0, nullptr, 0},
};
// The comma expression makes the registration run during static initialisation, and its value is
// true whatever the call returns. It has to stay below the table it passes on.
const bool kRegistered = (pm::res::RegisterModule(kModule, kResources), true);

TEST(Resample, ShrinkingAveragesAndGrowingKeepsTheEdges) {
    Surface checker(2, 2);
    checker.Row(0)[0] = checker.Row(1)[1] = 0xFFFFFFFF;
    checker.Row(0)[1] = checker.Row(1)[0] = 0xFF000000;
    Surface one = pm::gpi::Resample(checker, RECTL{0, 0, 2, 2}, 1, 1);
    ASSERT_EQ(one.width, 1);
    // Two white and two black pels average 127.5, so either rounding is accepted.
    EXPECT_NEAR(int(one.At(0, 0) & 0xFF), 128, 1);
    EXPECT_EQ(one.At(0, 0) >> 24, 0xFFu);

    Surface bar(2, 1);
    bar.Row(0)[0] = 0xFF000000;
    bar.Row(0)[1] = 0xFFFFFFFF;
    Surface wide = pm::gpi::Resample(bar, RECTL{0, 0, 2, 1}, 8, 3);
    ASSERT_EQ(wide.width, 8);
    ASSERT_EQ(wide.height, 3);
    EXPECT_EQ(wide.At(0, 1), 0xFF000000u);
    EXPECT_EQ(wide.At(7, 1), 0xFFFFFFFFu);
    for (int x = 1; x < 8; ++x) EXPECT_GE(wide.At(x, 1) & 0xFF, wide.At(x - 1, 1) & 0xFF) << "a smooth ramp at " << x;
    // Takes only the white column as source. The black one beside it must not bleed into the
    // enlarged result.
    Surface part = pm::gpi::Resample(bar, RECTL{1, 0, 2, 1}, 3, 3);
    EXPECT_EQ(part.At(1, 1), 0xFFFFFFFFu);
}

TEST(Bitmaps, LoadedStretchedAndDrawnAtAPointOrIntoARectangle) {
    ASSERT_TRUE(kRegistered);
    SmallScreen s(12, 6, POINTL{1, 1});
    HBITMAP hbm = GpiLoadBitmap(s.hps, kModule, 430, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);
    BITMAPINFOHEADER2 info{};
    // The structure's size is filled in before the query, which reads it to learn how much it may
    // write.
    info.cbFix = sizeof info;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &info));
    EXPECT_EQ(info.cx, 4u);
    EXPECT_EQ(info.cy, 2u);
    EXPECT_EQ(info.cBitCount, 24);

    POINTL at{1, 1};
    ASSERT_TRUE(WinDrawBitmap(s.hps, hbm, nullptr, &at, CLR_BLUE, CLR_BACKGROUND, DBM_NORMAL));
    EXPECT_EQ(s.At(2, 2), Rgb(kRed));
    EXPECT_EQ(s.At(5, 3), Rgb(kBlue));
    EXPECT_EQ(s.At(6, 2), kSentinel);
    // 4 x 2 pels, so nothing was drawn outside the picture.
    EXPECT_EQ(s.CountNot(kSentinel), 8);

    // DBM_STRETCH: the point argument is the target rectangle.
    RECTL target{0, 0, 8, 4};
    ASSERT_TRUE(
        WinDrawBitmap(s.hps, hbm, nullptr, reinterpret_cast<PPOINTL>(&target), CLR_BLUE, CLR_BACKGROUND, DBM_STRETCH));
    // The rectangle's right and top edges are exclusive. Moved by the origin it covers x 1 to 8
    // and y 1 to 4, so (9, 1) and (1, 5) stay untouched.
    EXPECT_EQ(s.At(1, 1), Rgb(kRed));
    EXPECT_EQ(s.At(8, 4), Rgb(kBlue));
    EXPECT_EQ(s.At(9, 1), kSentinel);
    EXPECT_EQ(s.At(1, 5), kSentinel);
    ASSERT_TRUE(GpiDeleteBitmap(hbm));
    // A handle is good for one deletion; after that both deleting and drawing with it must fail.
    EXPECT_FALSE(GpiDeleteBitmap(hbm));
    EXPECT_FALSE(WinDrawBitmap(s.hps, hbm, nullptr, &at, CLR_BLUE, CLR_BACKGROUND, DBM_NORMAL));

    // Asked for a size, the picture is stretched to it when loaded.
    HBITMAP big = GpiLoadBitmap(s.hps, kModule, 430, 10, 5);
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(big, &info));
    EXPECT_EQ(info.cx, 10u);
    EXPECT_EQ(info.cy, 5u);
    GpiDeleteBitmap(big);
    EXPECT_EQ(GpiLoadBitmap(s.hps, kModule, 999, 0, 0), NULLHANDLE);
}

// A part of a surface drawn at its own size lands pel for pel where the
// target rectangle is (moved by the origin, cut by what is visible), a
// translucent pel mixed with what was there; a part reaching past the
// surface is what lies inside it, stretched.
TEST(Bitmaps, SurfacePartsAtTheirOwnSizeLandPelForPel) {
    Surface picture(4, 3);
    // Gives each pel its own grey, from 0x101010 up to 0xC0C0C0, so a shift by one column or row
    // cannot go unnoticed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) picture.Row(y)[x] = Rgb(uint32_t(0x101010 * (4 * y + x + 1)));
    picture.Row(1)[2] = 0x80FFFFFFu;
    SmallScreen s(8, 6, POINTL{1, 1}, {RECTL{0, 0, 8, 3}});
    const RECTL part{1, 0, 4, 3};
    ASSERT_TRUE(pm::gpi::DrawSurface(s.hps, picture, &part, RECTL{2, 0, 5, 3}));
    // Part column 1 lands on target column 2, which the origin moves to 3. The 3 x 3 part covers y
    // 1 to 3, but only rows below 3 are visible, which leaves the 6 pels counted at the end.
    EXPECT_EQ(s.At(3, 1), picture.At(1, 0));
    EXPECT_EQ(s.At(5, 1), picture.At(3, 0));
    EXPECT_EQ(s.At(3, 2), picture.At(1, 1));
    const Pixel mixed = s.At(4, 2);
    EXPECT_NE(mixed, kSentinel);
    EXPECT_NE(mixed, picture.At(2, 1));
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_EQ(s.At(3, 3), kSentinel) << "the picture's top row lies outside what is visible";
    EXPECT_EQ(s.CountNot(kSentinel), 6);

    SmallScreen past(4, 2);
    const RECTL beyond{2, 0, 6, 1};  // only columns 2 and 3 lie in the picture
    ASSERT_TRUE(pm::gpi::DrawSurface(past.hps, picture, &beyond, RECTL{0, 0, 4, 1}));
    // The two existing columns are stretched over four target pels, so the ends of the row show
    // columns 2 and 3.
    EXPECT_EQ(past.At(0, 0), picture.At(2, 0));
    EXPECT_EQ(past.At(3, 0), picture.At(3, 0));
}

TEST(Bitmaps, TwoColourBitmapsTakeTheColoursOfTheCall) {
    SmallScreen s(4, 2);
    HBITMAP hbm = GpiLoadBitmap(s.hps, kModule, 431, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);
    POINTL at{0, 0};
    ASSERT_TRUE(WinDrawBitmap(s.hps, hbm, nullptr, &at, CLR_BLUE, CLR_RED, DBM_NORMAL));
    EXPECT_EQ(s.At(0, 0), Rgb(kBlue));  // a 1 pel
    EXPECT_EQ(s.At(1, 0), Rgb(kRed));   // a 0 pel
    // With this flag the bitmap keeps its own palette, so the 1 pel is white although blue was
    // passed.
    ASSERT_TRUE(WinDrawBitmap(s.hps, hbm, nullptr, &at, CLR_BLUE, CLR_RED, DBM_IMAGEATTRS));
    EXPECT_EQ(s.At(0, 0), Rgb(0xFFFFFF));
    GpiDeleteBitmap(hbm);
}

TEST(Pointers, DrawShowsTheScreenThroughAndInvertsIt) {
    pm::gpi::PointerImage img;
    img.image = Surface(2, 2, 0);
    // One flag per pel, row by row from the bottom, so index 1 is (1, 0) in a picture 2 wide.
    img.invert.assign(4, 0);
    img.image.Row(0)[0] = 0xFF00FF00;  // opaque green
    img.invert[1] = 1;                 // (1, 0) inverts
    HPOINTER hptr = pm::gpi::CreatePointer(img);
    SmallScreen s(3, 3);
    RECTL all{0, 0, 3, 3};
    WinFillRect(s.hps, &all, CLR_DARKBLUE);
    ASSERT_TRUE(WinDrawPointer(s.hps, 1, 1, hptr, DP_NORMAL));
    EXPECT_EQ(s.At(1, 1), Rgb(0x00FF00));
    // The dark blue 0x000080 with each channel inverted. The two checks after it show a
    // transparent pel and one outside the pointer, both left as they were.
    EXPECT_EQ(s.At(2, 1), Rgb(0xFFFF7F));
    EXPECT_EQ(s.At(1, 2), Rgb(0x000080));
    EXPECT_EQ(s.At(0, 0), Rgb(0x000080));
    ASSERT_TRUE(WinDestroyPointer(hptr));
    EXPECT_FALSE(WinDrawPointer(s.hps, 1, 1, hptr, DP_NORMAL));
}

}  // namespace
