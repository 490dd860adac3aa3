// Where the host window shows the PM screen, and how its pixels map back to
// pels: whole scales when the window is large enough, the screen shrunk
// when it is smaller, the mouse mapped through the same placement.
#include <gtest/gtest.h>

#include <vector>

#include "display/Placement.h"
#include "display/x11/X11Input.h"

namespace {

using pm::display::Placement;
using pm::display::PlaceScreen;

TEST(Placement, LargestWholeScaleThatFitsCentred) {
    struct Case {
        int screenCx, screenCy, windowCx, windowCy;
        int x, y, cx, cy, scale;
    } const cases[] = {
        {1024, 768, 1024, 768, 0, 0, 1024, 768, 1},        // the window at the screen's size
        {1024, 768, 2048, 1536, 0, 0, 2048, 1536, 2},      // exactly twice
        {1024, 768, 3840, 2160, 896, 312, 2048, 1536, 2},  // a 4K window: 2x, not 3x (2304 > 2160)
        {1024, 768, 2047, 1536, 511, 384, 1024, 768, 1},   // one pixel short of 2x: 1x, centred
        {1024, 768, 3100, 2400, 14, 48, 3072, 2304, 3},    // 3x with margins
        {640, 480, 1920, 600, 640, 60, 640, 480, 1},       // wide window: height decides
        {1024, 768, 512, 768, 0, 192, 512, 384, 0},        // narrower than the screen: shrunk by width
        {1024, 768, 1024, 384, 256, 0, 512, 384, 0},       // lower than the screen: shrunk by height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenCx << "x" << c.screenCy << " in " << c.windowCx << "x"
                                        << c.windowCy);
        const Placement p = PlaceScreen(c.screenCx, c.screenCy, c.windowCx, c.windowCy);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.cx, c.cx);
        EXPECT_EQ(p.cy, c.cy);
        EXPECT_EQ(p.Scale(), c.scale);
    }
}

// For every span of screen columns, the window pixels it returns are those
// that show a column of the span, no more and no fewer; margins map to the
// nearest edge. Checked exhaustively on small screens, scaled up and down.
TEST(Placement, WindowSpansAreExactlyThePixelsShowingThoseColumns) {
    struct Case {
        int screen, window;
    } const cases[] = {{7, 7}, {7, 14}, {7, 23}, {7, 5}, {9, 4}, {5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << " in window " << c.window);
        const Placement p = PlaceScreen(c.screen, 1, c.window, c.window);  // a row: columns decide
        for (int wx = -3; wx < p.x; ++wx) EXPECT_EQ(p.ScreenColumn(wx), 0) << wx;
        for (int wx = p.x + p.cx; wx < c.window + 3; ++wx) EXPECT_EQ(p.ScreenColumn(wx), c.screen - 1) << wx;
        for (int a = 0; a < c.screen; ++a) {
            for (int b = a + 1; b <= c.screen; ++b) {
                int from = 0, to = 0;
                p.WindowColumns(a, b, &from, &to);
                for (int wx = p.x; wx < p.x + p.cx; ++wx) {
                    const int col = p.ScreenColumn(wx);
                    const bool inSpan = col >= a && col < b;
                    const bool returned = wx >= from && wx < to;
                    // A shrunk screen skips columns: its span may show a
                    // neighbour at an edge pixel, never miss one of its own.
                    if (p.Scale() >= 1) {
                        EXPECT_EQ(returned, inSpan) << "columns [" << a << "," << b << ") pixel " << wx;
                    } else if (inSpan) {
                        EXPECT_TRUE(returned) << "columns [" << a << "," << b << ") pixel " << wx;
                    }
                }
            }
        }
    }
}

// The mouse under a scaled window: each 2 x 2 block is one pel, the margins
// count as the nearest edge, and a shrunk window's pixel is its nearest pel.
TEST(Placement, MouseMapsThroughThePlacement) {
    constexpr int kCx = 320, kCy = 200;
    struct Case {
        int windowCx, windowCy;
        int x, y;
        LONG px, py;
    } const cases[] = {
        // clang-format off
        {640, 400, 0, 0, 0, kCy - 1},
        {640, 400, 1, 1, 0, kCy - 1},
        {640, 400, 2, 3, 1, kCy - 2},
        {640, 400, 639, 399, kCx - 1, 0},
        {700, 400, 29, 10, 0, kCy - 6},          // in the left margin (30 wide)
        {700, 400, 30 + 101, 10, 50, kCy - 6},
        {700, 400, 690, 10, kCx - 1, kCy - 6},   // in the right margin
        {160, 100, 80, 50, 160, kCy - 101},      // shrunk to half: pixel 80 shows pel 160
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.windowCx << "x" << c.windowCy << " at " << c.x << "," << c.y);
        pm::display::x11::X11Input in(kCx, kCy);
        in.SetPlacement(PlaceScreen(kCx, kCy, c.windowCx, c.windowCy));
        std::vector<pm::display::InputEvent> got;
        ASSERT_TRUE(in.Button(1, true, c.x, c.y, &got));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].ptl.x, c.px);
        EXPECT_EQ(got[0].ptl.y, c.py);
    }
}

}  // namespace
