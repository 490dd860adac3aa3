// The frame beside real screens of the system it imitates: its title bar,
// its edge, the system menu glyph and the menu bar, compared pel for pel
// with the same parts of the reference screenshots.
#include "support/ReferenceScreen.h"
#include "support/WinTest.h"

#include <cstdlib>

#include "display/Display.h"

namespace pm::test {
namespace {

using pm::gpi::Pixel;
using pm::gpi::Surface;

// The three pels of the reference's 16-colour dither that stand for the
// active title and highlight colour.
bool IsDither(Pixel p) { return p == 0x000080 || p == 0x0000FF || p == 0x800080; }

class FrameReference : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        activeTitle_ = Colour(SYSCLR_ACTIVETITLE);
    }
    HWND Frame(ULONG fcf, const char* title, LONG x, LONG y) {
        HWND client = NULLHANDLE;
        const HWND frame =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, title, 0, NULLHANDLE, 0, &client);
        EXPECT_NE(frame, NULLHANDLE);
        WinSetWindowPos(frame, HWND_TOP, x, y, 300, 160, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
        Pump();
        return frame;
    }
    Pixel Colour(LONG lColor) {
        HPS hps = WinGetPS(HWND_DESKTOP);
        const Pixel pel = Pixel(GpiQueryRGBColor(hps, 0, lColor)) & 0xFFFFFFu;
        WinReleasePS(hps);
        return pel;
    }
    // A window's left column and top row on the screen, rows from the top.
    struct Corner {
        int x, y;
    };
    static Corner TopLeft(HWND hwnd) {
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        POINTL p{0, swp.cy - 1};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return Corner{int(p.x), pm::display::Screen().height - 1 - int(p.y)};
    }
    // One letter a pel, the same on both screens: 'B' the active title
    // colour (on the reference, any pel of its dither).
    char Letter(Pixel p) const {
        if (p == activeTitle_ || IsDither(p)) return 'B';
        switch (p) {
        case 0x808080: return 'd';
        case 0xFFFFFF: return 'w';
        case 0x000000: return 'k';
        case 0xCCCCCC: return 'f';
        default: return '?';
        }
    }
    std::function<char(Pixel)> Legend() const {
        return [this](Pixel p) { return Letter(p); };
    }
    // The first column, counted from x0, of a pel in colour rgb within the
    // rows y0 to y1 (from the top); -1 if none.
    static int FirstColumn(const Surface& s, int x0, int y0, int y1, int width, Pixel rgb) {
        for (int x = x0; x < x0 + width; ++x)
            for (int y = y0; y <= y1; ++y)
                if (PelFromTop(s, x, y) == rgb) return x - x0;
        return -1;
    }
    Pixel activeTitle_ = 0;
};

#define NEED_REFERENCE(surface, name)              \
    const Surface surface = ReferenceScreen(name); \
    if ((surface).width == 0) GTEST_SKIP() << "the reference screens are not in " TAMRIND_FIXTURES

// Active, the title bar is sunken into the frame (a grey top and left, a
// white bottom) around 16 rows of the active colour; inactive, it is grey to
// its edges with its text in the face colour. Either way the text's ink
// begins 11 pels in, and the active colour is the mean of the reference's
// dither.
TEST_F(FrameReference, TitleBarAsOnTheReference) {
    struct Case {
        const char* file;
        const char* title;  // the reference's own title
        int x, y;           // its title bar's top left on the reference
        bool active;
    } const cases[] = {
        {"warp4-drives-v1.bmp", "Laufwerke - Symbolanzeige", 28, 23, true},
        {"warp4-folder-menu-v1.bmp", "Kontextmen\x81 f\x81r Ordner - Symbolanzeige", 30, 47, false},
    };
    const int cyTitle = int(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    EXPECT_EQ(cyTitle, 18);
    const HWND other = Frame(FCF_TITLEBAR | FCF_SIZEBORDER, "Other", 400, 400);
    for (const Case& c : cases) {
        NEED_REFERENCE(ref, c.file);
        const HWND frame = Frame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, c.title, 40, 100);
        if (!c.active) WinSetActiveWindow(HWND_DESKTOP, other);
        Pump();
        const Surface& screen = pm::display::Screen();
        const Corner t = TopLeft(WinWindowFromID(frame, FID_TITLEBAR));
        EXPECT_EQ(PelRun(screen, t.x + 1, t.y, 0, 1, cyTitle, Legend()),
                  PelRun(ref, c.x + 1, c.y, 0, 1, cyTitle, Legend()))
            << c.file << ": a column of the bar, top to bottom";
        EXPECT_EQ(PelRun(screen, t.x, t.y + 8, 1, 0, 2, Legend()), PelRun(ref, c.x, c.y + 8, 1, 0, 2, Legend()))
            << c.file << ": the bar's left edge";
        const Pixel text = PelFromTop(ref, c.x + 12, c.y + 12);  // a pel of the first letter's stem
        EXPECT_EQ(Colour(c.active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT), text) << c.file;
        EXPECT_EQ(FirstColumn(screen, t.x, t.y + 1, t.y + 16, 40, text),
                  FirstColumn(ref, c.x, c.y + 1, c.y + 16, 40, text))
            << c.file << ": where the text's ink begins";
        if (c.active) {
            long sum[3] = {0, 0, 0}, n = 0;
            for (int y = c.y + 1; y <= c.y + 16; ++y)
                for (int x = c.x + 1; x < c.x + 140; ++x)
                    if (const Pixel p = PelFromTop(ref, x, y); IsDither(p)) {
                        for (int k = 0; k < 3; ++k) sum[k] += (p >> (16 - 8 * k)) & 0xFF;
                        ++n;
                    }
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(std::abs(long((activeTitle_ >> (16 - 8 * k)) & 0xFF) - sum[k] / n), 3)
                    << "channel " << k << " of the active title colour against the dither's mean";
        } else {
            EXPECT_EQ(Colour(SYSCLR_INACTIVETITLE), PelFromTop(ref, c.x + 1, c.y + 8)) << c.file;
        }
        WinDestroyWindow(frame);
    }
    WinDestroyWindow(other);
}

// The frame's edge is two pels: grey then white on the top and left, black
// then grey on the bottom and right, with the face inside; no inner line.
// The border around the title bar is as wide: a dialog's four pels all
// round, a sizing border's four at the sides and five above and below.
TEST_F(FrameReference, FrameEdgeAndBorderAsOnTheReference) {
    struct Run {
        const char* name;
        const char* file;
        ULONG fcf;
        int xRef, yRef;  // where the run starts on the reference
        int x, y;        // and on the frame, from its top left; -1: from its right or bottom edge
        int dx, dy, n;
    } const runs[] = {
        // The reference dialog's outer edge is at x 6 and 448, y 19 and 248.
        {"dialog, left", "attrib4-v1.bmp", FCF_DLGBORDER, 6, 150, 0, 60, 1, 0, 3},
        {"dialog, top", "attrib4-v1.bmp", FCF_DLGBORDER, 200, 19, 150, 0, 0, 1, 3},
        {"dialog, right", "attrib4-v1.bmp", FCF_DLGBORDER, 448, 150, -1, 60, -1, 0, 3},
        {"dialog, bottom", "attrib4-v1.bmp", FCF_DLGBORDER, 200, 248, 150, -1, 0, -1, 3},
        {"dialog, down to the title bar", "attrib4-v1.bmp", FCF_DLGBORDER, 200, 19, 150, 0, 0, 1, 5},
        {"dialog, across the system menu to the title bar", "attrib4-v1.bmp", FCF_DLGBORDER, 6, 30, 0, 11, 1, 0, 23},
        // The reference folder's outer edge is at y 18, its title bar at 23.
        {"sizing border, down to the title bar", "warp4-drives-v1.bmp", FCF_SIZEBORDER, 100, 18, 100, 0, 0, 1, 6},
    };
    for (const Run& r : runs) {
        NEED_REFERENCE(ref, r.file);
        const HWND frame = Frame(FCF_TITLEBAR | FCF_SYSMENU | r.fcf, "Dateiattribute", 40, 100);
        const Surface& screen = pm::display::Screen();
        const Corner f = TopLeft(frame);
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        const int x = r.x < 0 ? f.x + int(swp.cx) - 1 : f.x + r.x, y = r.y < 0 ? f.y + int(swp.cy) - 1 : f.y + r.y;
        EXPECT_EQ(PelRun(screen, x, y, r.dx, r.dy, r.n, Legend()),
                  PelRun(ref, r.xRef, r.yRef, r.dx, r.dy, r.n, Legend()))
            << r.name;
        WinDestroyWindow(frame);
    }
}

// Without an icon the system menu button is the face with a hollow triangle
// over a bar etched into it: no black and no bevel.
TEST_F(FrameReference, SystemMenuGlyphAsOnTheReference) {
    NEED_REFERENCE(ref, "attrib4-v1.bmp");
    const HWND frame = Frame(FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, "Dateiattribute", 40, 100);
    const Surface& screen = pm::display::Screen();
    const Corner b = TopLeft(WinWindowFromID(frame, FID_SYSMENU));
    // The reference's glyph: 10 pels square, its top left at (14, 27), four
    // pels in from the button's corner.
    EXPECT_EQ(Area(screen, b.x + 4, b.y + 4, 10, 10, Legend()), Area(ref, 14, 27, 10, 10, Legend()));
    for (const std::string& row : Area(screen, b.x, b.y, 18, 18, Legend()))
        EXPECT_EQ(row.find_first_not_of("fdw"), std::string::npos) << row;
    WinDestroyWindow(frame);
}

// The menu bar is 17 rows of the face over a grey line; its first item's
// ink begins 13 pels in from the frame's outer edge, and a mnemonic's line
// leaves two blank rows under the letter.
TEST_F(FrameReference, MenuBarAsOnTheReference) {
    NEED_REFERENCE(ref, "warp4-drives-v1.bmp");
    const HWND frame = Frame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, "Laufwerke", 40, 100);
    const HWND bar =
        WinCreateWindow(frame, WC_MENU, nullptr, MS_ACTIONBAR, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU, nullptr, nullptr);
    for (const char* text : {"~Ordner", "~Editieren"}) {
        MENUITEM mi{};
        mi.iPosition = MIT_END;
        mi.afStyle = MIS_TEXT;
        mi.id = 1;
        WinSendMsg(bar, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
    }
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
    WinInvalidateRect(frame, nullptr, TRUE);
    Pump();
    const Surface& screen = pm::display::Screen();
    const Corner f = TopLeft(frame), m = TopLeft(bar);
    // The reference: the frame's outer edge at x 6, the bar's first row at y 41.
    const int cyBar = int(WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
    EXPECT_EQ(PelRun(screen, f.x + 6, m.y, 0, 1, cyBar, Legend()), PelRun(ref, 12, 41, 0, 1, cyBar, Legend()));
    EXPECT_EQ(FirstColumn(screen, f.x, m.y, m.y + 12, 40, 0x000000), FirstColumn(ref, 6, 41, 53, 40, 0x000000))
        << "where the first item's ink begins";
    // Rows of the first letter's columns that hold ink, from the bottom of
    // the letter down to its mnemonic's line.
    auto gap = [](const Surface& s, int x0, int yBar) {
        std::string rows;
        for (int y = yBar; y < yBar + 17; ++y) {
            bool ink = false;
            for (int x = x0; x < x0 + 8; ++x) ink = ink || PelFromTop(s, x, y) == 0x000000;
            rows += ink ? '#' : '.';
        }
        const size_t line = rows.rfind('#'), letter = rows.find_last_of('#', line - 1);
        return rows.substr(letter, line - letter + 1);
    };
    EXPECT_EQ(gap(screen, f.x + 13, m.y), gap(ref, 19, 41)) << "the letter's last row, the blank rows, the line";
    WinDestroyWindow(frame);
}

}  // namespace
}  // namespace pm::test
