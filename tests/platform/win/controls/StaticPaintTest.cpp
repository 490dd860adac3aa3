// Statics drawn on the screen: a word-wrapped text shows every line.
#include "display/Display.h"
#include "support/OwnerFixture.h"

using namespace pm::test;

namespace {

class StaticPaint : public OwnerFixture {
protected:
    // Rows of the control, from its top, that hold a pel of another colour
    // than the row's first pel.
    std::vector<LONG> InkedRows(HWND hwnd) {
        RECTL rcl{};
        WinQueryWindowRect(hwnd, &rcl);
        POINTL ptl{0, 0};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &ptl, 1);
        const pm::gpi::Surface& screen = pm::display::Screen();
        std::vector<LONG> rows;
        for (LONG y = rcl.yTop - 1; y >= 0; --y) {
            const LONG sy = ptl.y + y;
            const pm::gpi::Pixel background = screen.At(ptl.x, sy);
            for (LONG x = 0; x < rcl.xRight; ++x)
                if (screen.At(ptl.x + x, sy) != background) {
                    rows.push_back(rcl.yTop - 1 - y);
                    break;
                }
        }
        return rows;
    }
};

TEST_F(StaticPaint, WordBreakTextShowsEveryLine) {
    struct Case {
        const char* text;
        LONG cLines;  // lines that must show ink
    } cases[] = {{"first", 1}, {"first\nsecond", 2}, {"first\n\nthird", 2}};
    for (const Case& c : cases) {
        HWND hwnd = Create(WC_STATIC, c.text, SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 5, nullptr, 200, 80);
        WinUpdateWindow(hwndOwner);
        Pump(hab);
        const std::vector<LONG> rows = InkedRows(hwnd);
        // Ink rows fall into bands, one per drawn line.
        LONG cBands = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (i == 0 || rows[i] > rows[i - 1] + 1) ++cBands;
        EXPECT_EQ(cBands, c.cLines) << c.text;
        WinDestroyWindow(hwnd);
    }
}

TEST_F(StaticPaint, GroupBoxIsAnEtchedGrooveUnderItsCaption) {
    HWND hwnd = Create(WC_STATIC, "Attributes", SS_GROUPBOX, 5, nullptr, 200, 80);
    WinUpdateWindow(hwndOwner);
    Pump(hab);
    POINTL org{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &org, 1);
    const pm::gpi::Surface& screen = pm::display::Screen();
    auto at = [&](LONG x, LONG y) { return screen.At(org.x + x, org.y + y) & 0xFFFFFF; };
    FONTMETRICS fm{};
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    const LONG yTop = 80 - fm.lMaxBaselineExt / 2 - 1;  // the groove's upper line
    // clang-format off
    struct Pel {
        const char* where;
        LONG x, y;
        ULONG rgb;
    } const pels[] = {
        {"left, grey", 0, 40, 0x808080},     {"left, white", 1, 40, 0xFFFFFF},
        {"right, grey", 198, 40, 0x808080},  {"right, white", 199, 40, 0xFFFFFF},
        {"top, grey", 190, yTop, 0x808080},  {"top, white", 190, yTop - 1, 0xFFFFFF},
        {"bottom, grey", 100, 1, 0x808080},  {"bottom, white", 100, 0, 0xFFFFFF},
        {"inside", 100, 40, 0xCCCCCC},        {"gap before the caption", fm.lAveCharWidth + 1, yTop, 0xCCCCCC},
    };
    // clang-format on
    for (const Pel& p : pels) EXPECT_EQ(at(p.x, p.y), p.rgb) << p.where;
    // The caption is in the dialog's static text colour.
    int cCaption = 0;
    for (LONG y = 80 - fm.lMaxBaselineExt; y < 80; ++y)
        for (LONG x = 0; x < 100; ++x) cCaption += at(x, y) == 0x000080;
    EXPECT_GT(cCaption, 30);
    WinDestroyWindow(hwnd);
}

}  // namespace
