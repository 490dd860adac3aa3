// Painting: invalid regions, WM_PAINT order, and presentation spaces that
// draw only on what of the window is visible.
#include "support/WinTest.h"

#include "display/Display.h"
#include "win/Region.h"

namespace pm::test {
namespace {

// Paints real windows in solid colours and reads the screen back to see which window owns a pixel.
// Painter creates a window whose procedure fills the invalid area with the colour kept in its
// window words; tests then change order, visibility or invalid areas, pump the loop and compare
// single pixels through At. The Region test needs no window and works on rectangle lists directly.
constexpr const char kPaintClass[] = "WinTest Painter";

// Fills its invalid area with the colour in QWL_USER.
MRESULT EXPENTRY PainterProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
        // Fills just the rectangle that WinBeginPaint reported, so a pixel outside the invalid
        // area keeps what it had.
        WinFillRect(hps, &r, LONG(WinQueryWindowULong(hwnd, QWL_USER)));
        WinEndPaint(hps);
        return nullptr;
    }
    return RecorderProc(hwnd, msg, mp1, mp2);
}

class Paint : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(hab_, kPaintClass, PainterProc, 0, 4));
        HPS hps = WinGetPS(HWND_DESKTOP);
        // The expected pixels are asked of the desktop's presentation space, so the tests hold for
        // whatever RGB values the colour indexes stand for.
        red_ = pm::gpi::Pixel(GpiQueryRGBColor(hps, 0, CLR_RED));
        blue_ = pm::gpi::Pixel(GpiQueryRGBColor(hps, 0, CLR_BLUE));
        green_ = pm::gpi::Pixel(GpiQueryRGBColor(hps, 0, CLR_GREEN));
        WinReleasePS(hps);
    }
    HWND Painter(HWND parent, LONG color, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
        HWND h = WinCreateWindow(parent, kPaintClass, nullptr, style, x, y, cx, cy, NULLHANDLE, HWND_TOP, 0, nullptr,
                                 nullptr);
        WinSetWindowULong(h, QWL_USER, ULONG(color));
        // The colour is stored after creation, so the window is invalidated again to be painted
        // with it at the next Pump.
        WinInvalidateRect(h, nullptr, TRUE);
        return h;
    }
    // The top byte is masked off, so expected values need the same mask. Coordinates are those of
    // window positions on the desktop.
    pm::gpi::Pixel At(int x, int y) { return pm::display::Screen().At(x, y) & 0xFFFFFFu; }
    pm::gpi::Pixel red_ = 0, blue_ = 0, green_ = 0;
};

TEST_F(Paint, OverlappingTopLevelWindowsPaintOnlyWhatShows) {
    HWND below = Painter(HWND_DESKTOP, CLR_RED, 10, 10, 100, 100);
    HWND above = Painter(HWND_DESKTOP, CLR_BLUE, 60, 60, 100, 100);
    // The windows share 60 to 110 both ways: (20, 20) lies in the lower one alone, (80, 80) in
    // both and (150, 150) in the upper one alone.
    Pump();
    // The lower window paints again (its whole area) after the upper one.
    WinInvalidateRect(below, nullptr, FALSE);
    Pump();
    EXPECT_EQ(At(20, 20), red_ & 0xFFFFFFu);
    EXPECT_EQ(At(80, 80), blue_ & 0xFFFFFFu) << "the overlap belongs to the window above";
    EXPECT_EQ(At(150, 150), blue_ & 0xFFFFFFu);
    // Bring the lower one up: now it owns the overlap.
    WinSetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    Pump();
    EXPECT_EQ(At(80, 80), red_ & 0xFFFFFFu);
    (void)above;
}

TEST_F(Paint, ClipChildrenKeepsParentOffItsChildren) {
    struct Case {
        ULONG parentStyle;
        bool childRepainted;
    };
    const Case cases[] = {{WS_VISIBLE | WS_CLIPCHILDREN, false}, {WS_VISIBLE, true}};
    for (const Case& c : cases) {
        HWND parent = Painter(HWND_DESKTOP, CLR_RED, 200, 200, 100, 100, c.parentStyle);
        HWND child = Painter(parent, CLR_GREEN, 10, 10, 30, 30);
        Pump();
        EXPECT_EQ(At(220, 220), green_ & 0xFFFFFFu);
        WinInvalidateRect(parent, nullptr, FALSE);
        // Without WS_CLIPCHILDREN the child is invalidated with its parent.
        RECTL r{0, 0, 0, 0};
        // Beginning and ending the paint by hand reports the child's invalid area and validates it
        // without drawing. The next Pump then paints the parent alone: red runs over the child at
        // (220, 220), unless WS_CLIPCHILDREN keeps the parent off it and the green stays.
        HPS hps = WinBeginPaint(child, NULLHANDLE, &r);
        WinEndPaint(hps);
        EXPECT_EQ(r.xRight > r.xLeft, c.childRepainted) << c.parentStyle;
        Pump();
        EXPECT_EQ(At(220, 220), c.childRepainted ? red_ & 0xFFFFFFu : green_ & 0xFFFFFFu)
            << "the child was validated by hand above, so a parent without clipping shows through";
        WinDestroyWindow(parent);
    }
}

TEST_F(Paint, HidingAWindowRepaintsWhatWasUnderIt) {
    HWND below = Painter(HWND_DESKTOP, CLR_RED, 300, 10, 100, 100);
    HWND above = Painter(HWND_DESKTOP, CLR_BLUE, 320, 30, 40, 40);
    Pump();
    EXPECT_EQ(At(330, 40), blue_ & 0xFFFFFFu);
    // Nothing invalidates the lower window explicitly; hiding the upper one has to do it, or (330,
    // 40) would stay blue.
    WinShowWindow(above, FALSE);
    Pump();
    EXPECT_EQ(At(330, 40), red_ & 0xFFFFFFu);
    (void)below;
}

TEST_F(Paint, BeginPaintReportsAndClearsTheInvalidArea) {
    HWND w = Create("w", HWND_DESKTOP, WS_VISIBLE, 0, 0, 100, 100);
    // Uses up the paint due from creation, so that the rectangle reported below is the part
    // invalidated here and not the whole window.
    Pump();
    RECTL part{10, 20, 30, 40};
    WinInvalidateRect(w, &part, FALSE);
    RECTL r;
    HPS hps = WinBeginPaint(w, NULLHANDLE, &r);
    ASSERT_NE(hps, NULLHANDLE);
    EXPECT_EQ(r.xLeft, 10);
    EXPECT_EQ(r.yBottom, 20);
    EXPECT_EQ(r.xRight, 30);
    EXPECT_EQ(r.yTop, 40);
    EXPECT_TRUE(WinEndPaint(hps));
    QMSG q;
    EXPECT_FALSE(WinPeekMsg(hab_, &q, w, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "validated";
    RECTL bad{10, 10, 5, 5};
    EXPECT_FALSE(WinInvalidateRect(w, &bad, FALSE));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab_)), ULONG(PMERR_INV_RECT));
}

// An invalid region grows only by what a rectangle adds to it: the
// rectangles stay disjoint, cover the union, and a rectangle the region
// already holds (a window invalidated again before its paint) changes
// nothing.
TEST(Region, AddingKeepsRectanglesDisjointAndCoversTheUnion) {
    using pm::win::RectList;
    // Overlaps would be counted twice, so the right sum together with the pairwise check below
    // shows that the rectangles add up to the union.
    auto area = [](const RectList& region) {
        long sum = 0;
        for (const RECTL& r : region) sum += long(r.xRight - r.xLeft) * (r.yTop - r.yBottom);
        return sum;
    };
    const RectList square{RECTL{0, 0, 50, 50}};
    // The square with a corner piece added, already split: 2500 + 10 * 20 + 10 * 10 = 2800. The
    // rectangle from 45 to 55 touches all three parts and is covered by them together.
    const RectList squareAndCorner{RECTL{0, 0, 50, 50}, RECTL{50, 40, 60, 60}, RECTL{40, 50, 50, 60}};
    const struct {
        const char* what;
        const RectList& start;
        RECTL added;
        long areaAfter;
        bool fSame;  // the list itself stays as it was
    } cases[] = {
        {"the same rectangle", square, {0, 0, 50, 50}, 2500, true},
        {"inside", square, {10, 10, 20, 20}, 2500, true},
        {"on an edge, inside", square, {0, 40, 50, 50}, 2500, true},
        {"overlapping a corner", square, {40, 40, 60, 60}, 2500 + 400 - 100, false},
        {"beside, touching", square, {50, 0, 70, 10}, 2500 + 200, false},
        {"inside two rectangles together, in none alone", squareAndCorner, {45, 45, 55, 55}, 2800, true},
        {"empty", square, {5, 5, 5, 9}, 2500, true},
    };
    for (const auto& c : cases) {
        // AddRect changes the list in place, and the cases refer to shared start lists, so each
        // works on a copy.
        RectList region = c.start;
        pm::win::AddRect(region, c.added);
        EXPECT_EQ(area(region), c.areaAfter) << c.what;
        for (size_t i = 0; i < region.size(); ++i)
            for (size_t j = i + 1; j < region.size(); ++j)
                EXPECT_FALSE(pm::win::IntersectRect(region[i], region[j], nullptr)) << c.what << ": " << i << ", " << j;
        if (c.fSame) {
            EXPECT_EQ(region.size(), c.start.size()) << c.what;
        }
    }
}

}  // namespace
}  // namespace pm::test
