/*
 * Measures and draws text on small screens whose pels can be read back, and checks that both
 * agree. Expected positions come from GpiQueryFontMetrics and from WidthOf, so the drawing tests
 * hold GpiCharStringAt and WinDrawText against the measuring calls rather than against fixed
 * pictures. Drawing tests start from a WhiteScreen and take whatever is no longer white as ink; y
 * grows upwards from the bottom row. The loaded font and the metrics override are shared by the
 * whole process, so the test that needs a font not yet loaded runs in a child process, and the one
 * that overrides the metrics puts them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "GpiTestSupport.h"
#include "gpi/Font.h"
#include "platform/dos/TempPrefix.h"

using pm::test::Rgb;
using pm::test::SmallScreen;

namespace {

const pm::gpi::Pixel kWhite = Rgb(0xFFFFFF);

// A screen painted white from edge to edge, so that CountNot(kWhite) afterwards counts the drawn
// pels alone.
struct WhiteScreen : SmallScreen {
    WhiteScreen(int cx, int cy) : SmallScreen(cx, cy) {
        RECTL all{0, 0, cx, cy};
        WinFillRect(hps, &all, CLR_WHITE);
    }
};

// Takes the width from the concatenation point, where a following string would start, not from the
// ink. That makes it comparable with the current position after drawing and with the extents
// WinDrawText reports.
LONG WidthOf(HPS hps, const char* text) {
    POINTL box[TXTBOX_COUNT];
    EXPECT_TRUE(GpiQueryTextBox(hps, LONG(std::strlen(text)), text, TXTBOX_COUNT, box));
    return box[TXTBOX_CONCAT].x;
}

TEST(FontMetrics, HaveTheProportionsOfTheDefaultSystemFont) {
    SmallScreen s(2, 2);
    FONTMETRICS fm;
    // Filled with a pattern first, so a field the query leaves unwritten shows up as garbage and
    // not as a plausible zero.
    std::memset(&fm, 0xAB, sizeof fm);
    ASSERT_TRUE(GpiQueryFontMetrics(s.hps, sizeof fm, &fm));
    // The metrics of PM's default dialog font: dialog units and the notebook's
    // tabs are sized from these two; the bold face text is drawn in has the
    // same average width, on lines of the system font's cell.
    EXPECT_EQ(fm.lAveCharWidth, 6);
    EXPECT_EQ(fm.lMaxBaselineExt, 16);
    const SIZEL cell = pm::gpi::DefaultFontCharSize();
    EXPECT_EQ(cell.cx, 6);
    EXPECT_EQ(cell.cy, 16);
    EXPECT_STREQ(fm.szFacename, "Helvetica Bold");
    EXPECT_EQ(fm.lMaxAscender, 12) << "the baseline in the twelfth row of a line, as on the reference screens";
    // With the ascender at 12, a line of 16 leaves 4 rows for the descender.
    EXPECT_EQ(fm.lMaxAscender + fm.lMaxDescender, fm.lMaxBaselineExt);
    EXPECT_EQ(fm.lInternalLeading, fm.lMaxBaselineExt - fm.lEmHeight);
    EXPECT_GT(fm.lEmHeight, 10);
    EXPECT_GT(fm.lXHeight, 0);
    EXPECT_LT(fm.lXHeight, fm.lMaxAscender);
    EXPECT_GE(fm.lMaxCharInc, fm.lAveCharWidth);
    EXPECT_EQ(fm.sXDeviceRes, 96);
    EXPECT_EQ(fm.sYDeviceRes, 96);
    // The field is in tenths of a point: 12 pels * 72 / 96 = 9 points, hence 90.
    EXPECT_EQ(fm.sNominalPointSize, 90);  // 12 pels at 96 dpi
    EXPECT_GT(fm.lUnderscoreSize, 0);
    EXPECT_NE(std::memchr(fm.szFacename, 0, FACESIZE), nullptr);
    EXPECT_GT(std::strlen(fm.szFacename), 0u);
    EXPECT_GT(std::strlen(fm.szFamilyname), 0u);
}

// In a process of its own (the font is loaded once per process): fontconfig
// is given a configuration that knows no font at all.
void MeasureWithAnEmptyFontconfig(const std::filesystem::path& configuration) {
    pm::test::TempPrefix prefix;
    ::setenv("FONTCONFIG_FILE", configuration.c_str(), 1);
    // The first font call comes after FONTCONFIG_FILE is set: the font is loaded once, so a call
    // before it would settle the result with the machine's own configuration.
    const SIZEL cell = pm::gpi::DefaultFontCharSize();
    SmallScreen s(2, 2);
    FONTMETRICS fm;
    const bool queried = GpiQueryFontMetrics(s.hps, sizeof fm, &fm);
    std::printf("cell %dx%d, %s %d\n", int(cell.cx), int(cell.cy), queried ? fm.szFacename : "-",
                queried ? int(fm.lAveCharWidth) : 0);
    // EXPECT_EXIT needs the statement to end the process. The result travels as the exit code, 0
    // only if the cell and the queried metrics are both right; the line printed above gives the
    // values to a reader.
    std::exit(cell.cx == 6 && cell.cy == 16 && queried && fm.lAveCharWidth == 6 ? 0 : 1);
}

TEST(FontMetrics, TheDefaultFacesOpenFromTheirPackagesFilesWithoutFontconfig) {
    // The cell of the condensed face (the plain one's is 7 wide), and the bold
    // face on it: a first start asks fontconfig nothing when both are installed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path configuration =
        std::filesystem::temp_directory_path() / ("pm-empty-fonts-" + std::to_string(::getpid()) + ".conf");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the measuring process reads it.
    std::ofstream(configuration) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    // The threadsafe style starts the test binary again for the child. A mere fork would inherit a
    // font that an earlier test had already loaded, and the empty configuration would never be
    // consulted.
    EXPECT_EXIT(MeasureWithAnEmptyFontconfig(configuration), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(configuration);
}

TEST(CharString, DrawsWithoutAntiAliasing) {
    // A bitmap font's look: every pel of a glyph is the text colour or left alone.
    WhiteScreen s(120, 24);
    GpiSetColor(s.hps, CLR_BLACK);
    POINTL at{2, 6};
    GpiCharStringAt(s.hps, &at, 14, "Abbrechen Oval");
    int cInk = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x) {
            pm::gpi::Pixel p = s.At(x, y);
            ASSERT_TRUE(p == kWhite || p == Rgb(0x000000)) << "a blended pel at " << x << "," << y;
            cInk += p != kWhite;
        }
    EXPECT_GT(cInk, 100);
}

TEST(FontMetrics, ACopyStopsAtTheLengthAsked) {
    SmallScreen s(2, 2);
    unsigned char buf[sizeof(FONTMETRICS) + 8];
    std::memset(buf, 0xAB, sizeof buf);
    // The length ends right behind lAveCharWidth, in the middle of the structure, so a copy of
    // whole structures would be caught.
    const LONG len = offsetof(FONTMETRICS, lAveCharWidth) + sizeof(LONG);
    ASSERT_TRUE(GpiQueryFontMetrics(s.hps, len, reinterpret_cast<PFONTMETRICS>(buf)));
    FONTMETRICS full;
    GpiQueryFontMetrics(s.hps, sizeof full, &full);
    EXPECT_EQ(std::memcmp(buf, &full, size_t(len)), 0);
    // Covers the rest of the structure and the 8 spare bytes behind it.
    for (size_t i = size_t(len); i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], 0xAB) << "byte " << i << " written beyond the length";
    EXPECT_FALSE(GpiQueryFontMetrics(HPS(999), sizeof full, &full));
}

TEST(FontMetrics, TheTestHookSetsWhatEverySpaceReports) {
    SmallScreen s(2, 2);
    FONTMETRICS real;
    GpiQueryFontMetrics(s.hps, sizeof real, &real);
    pm::gpi::OverrideFontMetrics(6, 16);
    FONTMETRICS fm;
    GpiQueryFontMetrics(s.hps, sizeof fm, &fm);
    SIZEL du = pm::gpi::DefaultFontCharSize();
    // Zeros bring the font's own metrics back, as the checks on the later DefaultFontCharSize
    // show. Left out, the override would stay in force for later tests in the same process.
    pm::gpi::OverrideFontMetrics(0, 0);
    EXPECT_EQ(fm.lAveCharWidth, 6);
    EXPECT_EQ(fm.lMaxBaselineExt, 16);
    EXPECT_EQ(du.cx, 6);
    EXPECT_EQ(du.cy, 16);
    SIZEL back = pm::gpi::DefaultFontCharSize();
    EXPECT_EQ(back.cx, real.lAveCharWidth);
    EXPECT_EQ(back.cy, real.lMaxBaselineExt);
}

TEST(TextBox, MeasuresProportionalText) {
    SmallScreen s(2, 2);
    FONTMETRICS fm;
    GpiQueryFontMetrics(s.hps, sizeof fm, &fm);
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(s.hps, 4, "Open", TXTBOX_COUNT, box));
    EXPECT_EQ(box[TXTBOX_TOPLEFT].x, 0);
    // The box is relative to the baseline at y = 0: its top is the ascender and its bottom the
    // negated descender, whatever letters the string has.
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, fm.lMaxAscender);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -fm.lMaxDescender);
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, box[TXTBOX_CONCAT].x);
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);
    EXPECT_LT(WidthOf(s.hps, "iiii"), WidthOf(s.hps, "WWWW"));
    // Widths simply add up, with no kerning between b and c; callers may measure a string in
    // pieces.
    EXPECT_EQ(WidthOf(s.hps, "ab") + WidthOf(s.hps, "cd"), WidthOf(s.hps, "abcd"));
    EXPECT_EQ(WidthOf(s.hps, ""), 0);
    // Six points are one more than TXTBOX_COUNT, which is also the size of box, so the call has to
    // refuse and not write past the array.
    EXPECT_FALSE(GpiQueryTextBox(s.hps, 1, "x", 6, box));
}

TEST(CharString, DrawsAtTheBaselineAndAdvancesThePosition) {
    WhiteScreen s(60, 30);
    FONTMETRICS fm;
    GpiQueryFontMetrics(s.hps, sizeof fm, &fm);
    ASSERT_TRUE(GpiSetColor(s.hps, CLR_BLACK));
    POINTL at{5, 10};
    ASSERT_EQ(GpiCharStringAt(s.hps, &at, 2, "Hx"), GPI_OK);
    RECTL ink;
    ASSERT_GT(s.CountNot(kWhite, &ink), 10);
    EXPECT_GE(ink.xLeft, 5);
    EXPECT_EQ(ink.yBottom, 10);  // neither H nor x reaches below the baseline
    EXPECT_LE(ink.yTop, 10 + fm.lMaxAscender);
    // The H must rise at least to the height of an x above the baseline, which shows that the text
    // stands on row 10 and does not hang from it.
    EXPECT_GE(ink.yTop, 10 + fm.lXHeight);
    POINTL pos;
    GpiQueryCurrentPosition(s.hps, &pos);
    // The position moves by the measured width, not to the edge of the ink, so a second string
    // joins on correctly.
    EXPECT_EQ(pos.x, 5 + WidthOf(s.hps, "Hx"));
    EXPECT_EQ(pos.y, 10);
}

struct AlignCase {
    ULONG fl;
    const char* name;
};

// Each alignment is checked in two steps: DT_QUERYEXTENT gives the box the text would take, which
// is held against the rectangle, and then the real drawing must put its ink inside that box. The
// table ends at the entry whose name is null.
TEST(DrawText, PlacesTheLineInItsRectangle) {
    // clang-format off
    const AlignCase cases[] = {
        {DT_LEFT | DT_TOP, "left top"},           {DT_CENTER | DT_TOP, "centre top"},
        {DT_RIGHT | DT_TOP, "right top"},         {DT_LEFT | DT_VCENTER, "left vcentre"},
        {DT_CENTER | DT_VCENTER, "centre vcentre"}, {DT_RIGHT | DT_BOTTOM, "right bottom"},
        {0xFFFFFFFF, nullptr},
    };
    // clang-format on
    const RECTL rect{10, 5, 90, 45};
    for (const AlignCase* c = cases; c->name; ++c) {
        WhiteScreen s(100, 50);
        FONTMETRICS fm;
        GpiQueryFontMetrics(s.hps, sizeof fm, &fm);
        RECTL extent = rect;
        ASSERT_EQ(WinDrawText(s.hps, -1, "Mg", &extent, CLR_BLACK, CLR_WHITE, c->fl | DT_QUERYEXTENT), 2) << c->name;
        EXPECT_EQ(s.CountNot(kWhite), 0) << c->name << ": a query draws nothing";
        EXPECT_EQ(extent.xRight - extent.xLeft, WidthOf(s.hps, "Mg")) << c->name;
        EXPECT_EQ(extent.yTop - extent.yBottom, fm.lMaxBaselineExt) << c->name;
        const LONG left = extent.xLeft - rect.xLeft, right = rect.xRight - extent.xRight;
        const LONG below = extent.yBottom - rect.yBottom, above = rect.yTop - extent.yTop;
        // DT_LEFT and DT_TOP are zero in PM's headers and cannot be tested as bits, so they are
        // what remains once the other flags are ruled out.
        if (c->fl & DT_RIGHT) {
            EXPECT_EQ(right, 0) << c->name;
        } else if (c->fl & DT_CENTER) {
            EXPECT_LE(std::abs(left - right), 1) << c->name;
        } else {
            EXPECT_EQ(left, 0) << c->name;
        }
        if (c->fl & DT_BOTTOM) {
            EXPECT_EQ(below, 0) << c->name;
        } else if (c->fl & DT_VCENTER) {
            EXPECT_LE(std::abs(below - above), 1) << c->name;
        } else {
            EXPECT_EQ(above, 0) << c->name;
        }

        RECTL r = rect;
        ASSERT_EQ(WinDrawText(s.hps, -1, "Mg", &r, CLR_BLACK, CLR_WHITE, c->fl), 2) << c->name;
        RECTL ink;
        ASSERT_GT(s.CountNot(kWhite, &ink), 20) << c->name;
        // One pel of slack on either side, since a glyph's ink may stand out a little beyond its
        // advance width.
        EXPECT_GE(ink.xLeft, extent.xLeft - 1) << c->name;
        EXPECT_LE(ink.xRight, extent.xRight + 1) << c->name;
        EXPECT_GE(ink.yBottom, extent.yBottom) << c->name;
        EXPECT_LE(ink.yTop, extent.yTop) << c->name;
        // The extent's bottom plus the descender is the baseline, so ink must show below it.
        EXPECT_LT(ink.yBottom, extent.yBottom + fm.lMaxDescender) << c->name << ": the g descends";
    }
}

TEST(DrawText, ClipsToItsRectangle) {
    WhiteScreen s(100, 30);
    // Only 12 of the screen's 100 pels are open to the text, far less than eight Ws need.
    RECTL r{0, 0, 12, 30};
    WinDrawText(s.hps, -1, "WWWWWWWW", &r, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_VCENTER);
    RECTL ink;
    ASSERT_GT(s.CountNot(kWhite, &ink), 0);
    EXPECT_LE(ink.xRight, 12);
}

TEST(DrawText, MnemonicDropsTheTildeAndUnderlinesItsLetter) {
    WhiteScreen plain(80, 30), mnemonic(80, 30);
    FONTMETRICS fm;
    GpiQueryFontMetrics(plain.hps, sizeof fm, &fm);
    RECTL r1{2, 2, 78, 28}, r2 = r1;
    ASSERT_EQ(WinDrawText(plain.hps, -1, "Open", &r1, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_TOP), 4);
    // The count is of characters consumed, so the tilde that is not drawn still makes it 5.
    ASSERT_EQ(WinDrawText(mnemonic.hps, -1, "~Open", &r2, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_TOP | DT_MNEMONIC), 5);
    // The text hangs from the rectangle's top at 28, so with an ascender of 12 the baseline is at
    // 16 and the underline must lie in rows below that.
    const LONG baseline = 28 - fm.lMaxAscender;
    const LONG oWidth = WidthOf(plain.hps, "O");
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            if (plain.At(x, y) != mnemonic.At(x, y)) {
                ++differing;
                EXPECT_LT(y, baseline) << "only the underline differs (" << x << "," << y << ")";
                EXPECT_LT(x, 2 + oWidth) << "the underline is under the O only (" << x << "," << y << ")";
            }
    EXPECT_GE(differing, oWidth - 2);
    // Without DT_MNEMONIC the tilde is an ordinary character.
    RECTL q1{0, 0, 80, 30}, q2 = q1;
    WinDrawText(plain.hps, -1, "~Open", &q1, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT);
    WinDrawText(plain.hps, -1, "~Open", &q2, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT | DT_MNEMONIC);
    EXPECT_EQ(q2.xRight - q2.xLeft, WidthOf(plain.hps, "Open"));
    EXPECT_GT(q1.xRight - q1.xLeft, q2.xRight - q2.xLeft);
}

struct BreakCase {
    const char* text;
    // Only measured to set the width, never drawn, so it need not occur in text: "two lines"
    // leaves ample room, and the break after "two" must still end the line.
    const char* fits;  // the part that must fit the rectangle
    LONG drawn;        // characters consumed, trailing blanks included
};

// The return value lets a caller go on with the next line at text + count. For "alpha   beta" in
// the width of "alpha" it is 5 letters and 3 blanks, 8; for "two\r\nlines" it is 3 letters and
// both line end characters, 5.
TEST(DrawText, WordBreakDrawsWholeWordsAndCountsThem) {
    const BreakCase cases[] = {
        {"alpha beta gamma", "alpha beta", 11},
        {"alpha beta gamma", "alpha", 6},
        {"alpha   beta", "alpha", 8},
        {"alphabetical", "alp", 12},  // a word longer than the line is drawn whole
        {"two\r\nlines", "two lines", 5},
        {nullptr, nullptr, 0},
    };
    for (const BreakCase* c = cases; c->text; ++c) {
        WhiteScreen s(200, 30);
        LONG cx = WidthOf(s.hps, c->fits) + 1;
        RECTL r{0, 0, cx, 30};
        EXPECT_EQ(WinDrawText(s.hps, -1, c->text, &r, CLR_BLACK, CLR_WHITE, DT_WORDBREAK | DT_TOP), c->drawn)
            << c->text << " in " << cx;
    }
}

TEST(DrawText, EraseRectFillsTheBackgroundFirst) {
    WhiteScreen s(40, 20);
    RECTL r{5, 5, 35, 15};
    WinDrawText(s.hps, -1, "", &r, CLR_BLACK, CLR_DARKBLUE, DT_ERASERECT);
    EXPECT_EQ(s.At(5, 5), Rgb(0x000080));
    // The right and top edges are exclusive: 34,14 is the last pel filled and 35 is already
    // outside.
    EXPECT_EQ(s.At(34, 14), Rgb(0x000080));
    EXPECT_EQ(s.At(35, 14), kWhite);
    EXPECT_EQ(s.At(4, 5), kWhite);
}

TEST(DrawText, HalftoneLeavesEveryOtherPelOut) {
    WhiteScreen normal(60, 20), halftone(60, 20);
    RECTL r1{0, 0, 60, 20}, r2 = r1;
    WinDrawText(normal.hps, -1, "Help", &r1, CLR_BLACK, CLR_WHITE, DT_VCENTER);
    WinDrawText(halftone.hps, -1, "Help", &r2, CLR_BLACK, CLR_WHITE, DT_VCENTER | DT_HALFTONE);
    int inkNormal = normal.CountNot(kWhite), inkHalf = halftone.CountNot(kWhite);
    EXPECT_GT(inkHalf, 0);
    // Not exactly half, because a glyph's pels need not divide evenly between the two colours of
    // the checkerboard; those with x + y odd must stay white.
    EXPECT_LT(inkHalf, inkNormal * 2 / 3);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if ((x + y) & 1) {
                EXPECT_EQ(halftone.At(x, y), kWhite) << x << "," << y;
            }
}

TEST(DrawText, TextAttributesUseTheSpaceColours) {
    WhiteScreen s(40, 20);
    GpiSetColor(s.hps, CLR_RED);
    RECTL r{0, 0, 40, 20};
    WinDrawText(s.hps, -1, "II", &r, CLR_BLACK, CLR_WHITE, DT_TEXTATTRS | DT_VCENTER);
    // Red mixed into white keeps its red channel full; black would not.
    int ink = 0;
    for (pm::gpi::Pixel p : s.surface.pixels) {
        if (p == kWhite) continue;
        ++ink;
        EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);
        // Equal green and blue allow any mixture of red and white but no other tint.
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
    EXPECT_GT(ink, 10);
    // An unknown space draws nothing and reports 0 characters consumed.
    EXPECT_EQ(WinDrawText(HPS(4242), -1, "x", &r, CLR_BLACK, CLR_WHITE, 0), 0);
}

}  // namespace

// Text is drawn in the system's code page, 437: 0x82 is an e with an accent
// above it, 0x90 a capital E with one, 0xB5 a box-drawing piece that runs
// the whole height of the line (in code page 850 it would be A-acute).
TEST(CharString, DrawsTheCharactersOfTheCodePage) {
    // clang-format off
    struct Case {
        // Written as byte values, so the encoding of the source file plays no part in which
        // character is meant.
        const char* text;
        const char* what;
        const char* plain;    // the letter it reaches above
        bool fBelowBaseline;  // and whether it reaches below the baseline too
    } const cases[] = {
        {"\x82", "e-acute", "e", false},     {"\x90", "E-acute", "E", false}, {"\x81", "u-diaeresis", "u", false},
        {"\xA4", "n-tilde", "n", false},     {"\xB5", "box piece", "E", true}, {"\xDB", "full block", "E", true},
    };
    // clang-format on
    constexpr LONG kBaseline = 12;
    // Draws one string on a screen of its own and returns the box around its ink. The baseline is
    // the same for every call, so the rows of two boxes can be compared directly; a line from 8 to
    // 24 fits the 40 rows with room to spare.
    auto inkOf = [](const char* text) {
        WhiteScreen s(30, 40);
        GpiSetColor(s.hps, CLR_BLACK);
        POINTL at{5, kBaseline};
        GpiCharStringAt(s.hps, &at, LONG(std::strlen(text)), text);
        RECTL ink{};
        EXPECT_GT(s.CountNot(kWhite, &ink), 4) << text;
        return ink;
    };
    for (const Case& c : cases) {
        const RECTL ink = inkOf(c.text), plain = inkOf(c.plain);
        // Two rows more than the bare letter are asked for, so an accent that was dropped, leaving
        // only the letter, fails.
        EXPECT_GE(ink.yTop, plain.yTop + 2) << c.what << " reaches above " << c.plain;
        EXPECT_EQ(ink.yBottom < kBaseline, c.fBelowBaseline) << c.what;
    }
}
