// Statics drawn on the screen: a word-wrapped text shows every line.
#include "display/Display.h"
#include "platform/controls/MessageLog.h"

using namespace pmtest;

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

}  // namespace
