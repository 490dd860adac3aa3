/*
 * Pixel tests of the Gpi and Win drawing calls: each draws through a presentation space on a small
 * in-memory surface and reads the pels back. A SmallScreen owns both the surface and the space,
 * and starts out filled with kSentinel, so a pel that nothing touched differs from one drawn in
 * any colour used here. Drawing calls take coordinates relative to the space's origin, while At
 * reads the surface directly, so a test with an origin adds it by hand. Colour and current
 * position live in the space, which is why GpiSetColor and GpiMove come before GpiLine or GpiBox.
 */
#include <gtest/gtest.h>

#include "GpiTestSupport.h"

using pm::test::kSentinel;
using pm::test::Rgb;
using pm::test::SmallScreen;

namespace {

// A row with both fields 0 ends the table. One zero is not enough: CLR_BACKGROUND is itself 0, and
// the black rows have an rgb of 0.
struct ColorCase {
    LONG lColor;
    ULONG rgb;
};

TEST(Colors, FillRectResolvesEveryKindOfColour) {
    // clang-format off
    const ColorCase cases[] = {
        {CLR_WHITE, 0xFFFFFF},         {CLR_BLACK, 0x000000},       {CLR_BACKGROUND, 0xFFFFFF},
        {CLR_BLUE, 0x0000FF},          {CLR_RED, 0xFF0000},         {CLR_NEUTRAL, 0x000000},
        {CLR_DARKGRAY, 0x808080},      {CLR_DARKCYAN, 0x008080},    {CLR_BROWN, 0x808000},
        {CLR_PALEGRAY, 0xCCCCCC},      {SYSCLR_WINDOW, 0xFFFFFF},   {SYSCLR_WINDOWTEXT, 0x000000},
        {SYSCLR_DIALOGBACKGROUND, 0xCCCCCC}, {SYSCLR_BUTTONDARK, 0x808080}, {SYSCLR_HELPHILITE, 0x008080},
        {0, 0},
    };
    // clang-format on
    for (const ColorCase* c = cases; c->rgb != 0 || c->lColor != 0; ++c) {
        // A new screen for every row, so that a colour left by the row before cannot pass for this
        // one.
        SmallScreen s(4, 4);
        // Covers pels 1 and 2 each way, so (1,1) and (2,2) are its opposite corners.
        RECTL r{1, 1, 3, 3};
        ASSERT_TRUE(WinFillRect(s.hps, &r, c->lColor)) << c->lColor;
        EXPECT_EQ(s.At(1, 1), Rgb(c->rgb)) << "colour " << c->lColor;
        EXPECT_EQ(s.At(2, 2), Rgb(c->rgb)) << "colour " << c->lColor;
        // The query answers with the bare 24 bits, whereas pels also carry an alpha of 0xFF, which
        // Rgb adds.
        EXPECT_EQ(GpiQueryRGBColor(s.hps, 0, c->lColor), LONG(c->rgb)) << "colour " << c->lColor;
    }
}

TEST(Colors, RgbValuesNeedAnRgbColourTable) {
    SmallScreen s(2, 2);
    RECTL r{0, 0, 2, 2};
    EXPECT_FALSE(WinFillRect(s.hps, &r, 0x00336699));
    EXPECT_FALSE(GpiSetColor(s.hps, 0x00336699));
    // A refused colour must leave the surface untouched, not fall back to some other colour.
    EXPECT_EQ(s.At(0, 0), kSentinel);
    ASSERT_TRUE(GpiCreateLogColorTable(s.hps, 0, LCOLF_RGB, 0, 0, nullptr));
    ASSERT_TRUE(WinFillRect(s.hps, &r, 0x00336699));
    EXPECT_EQ(s.At(1, 1), Rgb(0x336699));
    EXPECT_TRUE(WinFillRect(s.hps, &r, SYSCLR_DIALOGBACKGROUND));  // system colours stay valid
    EXPECT_EQ(s.At(1, 1), Rgb(0xCCCCCC));
    // Back to colour indices: the value accepted a moment ago is refused again, as are 16, one
    // past the last index, and -60.
    ASSERT_TRUE(GpiCreateLogColorTable(s.hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr));
    EXPECT_FALSE(WinFillRect(s.hps, &r, 0x00336699));
    EXPECT_FALSE(GpiSetColor(s.hps, 16));
    EXPECT_FALSE(GpiSetColor(s.hps, -60));
}

TEST(Rectangles, FillIsExclusiveOnTheRightAndTopAndMovesWithTheOrigin) {
    SmallScreen s(8, 8, POINTL{2, 3});
    RECTL r{0, 0, 3, 2};  // screen (2,3)..(4,4)
    ASSERT_TRUE(WinFillRect(s.hps, &r, CLR_RED));
    // The whole screen is scanned, so a pel too many fails as surely as one missing.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(s.At(x, y), inside ? Rgb(0xFF0000) : kSentinel) << x << "," << y;
        }
}

TEST(Rectangles, DrawingStaysInsideTheVisibleRectangles) {
    // The window covers the screen, but only two strips of it are visible.
    SmallScreen s(6, 6, POINTL{0, 0}, {RECTL{0, 0, 2, 6}, RECTL{4, 4, 6, 6}});
    // Reaches past the screen on all four sides, so clipping alone decides what is painted.
    RECTL all{-10, -10, 100, 100};
    ASSERT_TRUE(WinFillRect(s.hps, &all, CLR_BLUE));
    ASSERT_TRUE(GpiSetColor(s.hps, CLR_RED));
    // Row 3 is visible only at columns 0 and 1, since the second strip starts at row 4; the rest
    // of the line is clipped, yet GpiLine still reports GPI_OK.
    POINTL a{0, 3}, b{5, 3};
    GpiMove(s.hps, &a);
    EXPECT_EQ(GpiLine(s.hps, &b), GPI_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool visible = x < 2 || (x >= 4 && y >= 4);
            pm::gpi::Pixel want = !visible ? kSentinel : (y == 3 ? Rgb(0xFF0000) : Rgb(0x0000FF));
            EXPECT_EQ(s.At(x, y), want) << x << "," << y;
        }
}

TEST(Rectangles, EraseFillsTheVisibleAreaWithTheWindowColour) {
    SmallScreen s(5, 5, POINTL{1, 1}, {RECTL{1, 1, 4, 3}});
    ASSERT_TRUE(GpiErase(s.hps));
    // The visible rectangle is 3 wide and 2 high. It is already in screen coordinates: shifted by
    // the origin (1,1) it would miss the pel at (1,1).
    EXPECT_EQ(s.CountNot(kSentinel), 6);
    EXPECT_EQ(s.At(1, 1), Rgb(0xFFFFFF));
    EXPECT_EQ(s.At(3, 2), Rgb(0xFFFFFF));
    EXPECT_EQ(s.At(4, 2), kSentinel);
}

TEST(Lines, BothEndsAreDrawnAndThePositionFollows) {
    SmallScreen s(8, 8);
    ASSERT_TRUE(GpiSetColor(s.hps, CLR_BLACK));
    POINTL start{1, 1}, end{6, 4};
    GpiMove(s.hps, &start);
    ASSERT_EQ(GpiLine(s.hps, &end), GPI_OK);
    EXPECT_EQ(s.At(1, 1), Rgb(0));
    EXPECT_EQ(s.At(6, 4), Rgb(0));
    // The line spans 5 columns and 3 rows, so with both ends drawn it has 5 + 1 pels.
    EXPECT_EQ(s.CountNot(kSentinel), 6);  // one pel per column of the longer axis
    POINTL pos{};
    ASSERT_TRUE(GpiQueryCurrentPosition(s.hps, &pos));
    EXPECT_EQ(pos.x, 6);
    EXPECT_EQ(pos.y, 4);
    // A vertical line back down.
    POINTL down{6, 0};
    // No GpiMove here: the line starts at (6,4), where the last one ended.
    ASSERT_EQ(GpiLine(s.hps, &down), GPI_OK);
    for (int y = 0; y <= 4; ++y) EXPECT_EQ(s.At(6, y), Rgb(0)) << y;
}

struct BoxCase {
    LONG lControl;
    // Corners (2,2) and (5,4) inclusive give 4 x 3 = 12 pels; the outline alone lacks the 2
    // inside, leaving 10.
    int expectedPels;  // of a 4 x 3 box
    bool centreFilled;
};

TEST(Boxes, OutlineAndFillIncludeBothCorners) {
    const BoxCase cases[] = {
        {DRO_OUTLINE, 10, false}, {DRO_FILL, 12, true}, {DRO_OUTLINEFILL, 12, true}, {0, 0, false}};
    for (const BoxCase* c = cases; c->lControl != 0; ++c) {
        SmallScreen s(8, 8);
        ASSERT_TRUE(GpiSetColor(s.hps, CLR_GREEN));
        POINTL a{5, 4}, b{2, 2};  // corners in either order
        GpiMove(s.hps, &a);
        ASSERT_EQ(GpiBox(s.hps, c->lControl, &b, 0, 0), GPI_OK);
        RECTL box;
        EXPECT_EQ(s.CountNot(kSentinel, &box), c->expectedPels) << c->lControl;
        EXPECT_EQ(box.xLeft, 2);
        EXPECT_EQ(box.yBottom, 2);
        // CountNot's box is exclusive at the right and top, so the last column 5 gives 6 and the
        // last row 4 gives 5.
        EXPECT_EQ(box.xRight, 6);
        EXPECT_EQ(box.yTop, 5);
        EXPECT_EQ(s.At(3, 3) == Rgb(0x00FF00), c->centreFilled) << c->lControl;
        POINTL pos{};
        GpiQueryCurrentPosition(s.hps, &pos);
        EXPECT_EQ(pos.x, 5);  // a box leaves the current position alone
    }
}

TEST(Boxes, RoundedCornersLeaveTheCornerPelsOut) {
    SmallScreen s(12, 12);
    POINTL a{0, 0}, b{9, 9};
    GpiMove(s.hps, &a);
    // The 6 and 6 are the full axes of the corner ellipse, so each corner is rounded over about 3
    // pels and the middle of each edge stays filled.
    ASSERT_EQ(GpiBox(s.hps, DRO_FILL, &b, 6, 6), GPI_OK);
    EXPECT_EQ(s.At(0, 0), kSentinel);
    EXPECT_EQ(s.At(9, 9), kSentinel);
    EXPECT_NE(s.At(5, 0), kSentinel);
    EXPECT_NE(s.At(0, 5), kSentinel);
    EXPECT_NE(s.At(5, 5), kSentinel);
    EXPECT_EQ(GpiBox(s.hps, 7, &b, 0, 0), GPI_ERROR);
}

TEST(Pels, SetPelUsesTheSpaceCoordinates) {
    SmallScreen s(4, 4, POINTL{1, 2});
    POINTL p{1, 1};
    ASSERT_TRUE(GpiSetPel(s.hps, &p, CLR_YELLOW));
    EXPECT_EQ(s.At(2, 3), Rgb(0xFFFF00));
    EXPECT_EQ(s.CountNot(kSentinel), 1);
    // With the origin added this is (6,7), off the 4 x 4 screen.
    POINTL outside{5, 5};
    EXPECT_TRUE(GpiSetPel(s.hps, &outside, CLR_YELLOW));  // clipped, not an error
    EXPECT_EQ(s.CountNot(kSentinel), 1);
}

TEST(Spaces, HandlesAreCheckedAndAttributesSurviveARetarget) {
    SmallScreen s(4, 4);
    ASSERT_NE(s.hps, NULLHANDLE);
    ASSERT_TRUE(GpiSetColor(s.hps, CLR_PINK));
    ASSERT_TRUE(GpiSetBackColor(s.hps, CLR_CYAN));
    pm::gpi::Surface other(3, 3, kSentinel);
    // Pel (0,0) of the space now falls on (1,1) of the other surface.
    pm::gpi::PSTarget t{&other, {1, 1}, {RECTL{0, 0, 3, 3}}, HWND(77)};
    ASSERT_TRUE(pm::gpi::RetargetPS(s.hps, t));
    EXPECT_EQ(pm::gpi::WindowOfPS(s.hps), HWND(77));
    EXPECT_EQ(GpiQueryColor(s.hps), CLR_PINK);
    EXPECT_EQ(GpiQueryBackColor(s.hps), CLR_CYAN);
    POINTL p{0, 0};
    GpiSetPel(s.hps, &p, CLR_RED);
    EXPECT_EQ(other.At(1, 1), Rgb(0xFF0000));

    HPS stale = pm::gpi::CreatePS(t);
    ASSERT_TRUE(pm::gpi::DestroyPS(stale));
    HPS reused = pm::gpi::CreatePS(t);  // same slot, new generation
    EXPECT_NE(reused, stale);
    // A stale handle has to fail in every call tried, or it would act on the space that now holds
    // its slot.
    EXPECT_FALSE(GpiSetColor(stale, CLR_RED));
    EXPECT_FALSE(pm::gpi::DestroyPS(stale));
    EXPECT_EQ(GpiQueryColor(stale), CLR_ERROR);
    // Shows that the refused DestroyPS above left the new space alive.
    EXPECT_TRUE(GpiSetColor(reused, CLR_RED));
    EXPECT_FALSE(GpiSetColor(HPS(12345), CLR_RED));
    EXPECT_TRUE(pm::gpi::DestroyPS(reused));
}

}  // namespace
