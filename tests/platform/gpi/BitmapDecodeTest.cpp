/*
 * Checks a bitmap and pointer decoder against pels worked out independently from the raw file
 * bytes. Fixture files and small bitmaps built in memory are decoded into a surface whose row 0 is
 * the bottom row, then compared pel by pel with hand-read values. Damaged input must be refused,
 * in the hand-made cases with a message naming the expected reason. Cut and randomly altered
 * fixtures then check that each outcome is either a well-formed surface or a refusal with a
 * message. Tests that need fixtures skip themselves when a probe file cannot be read, while the
 * made bitmaps need nothing on disk.
 */
#include <gtest/gtest.h>

#include <random>

#include "BitmapFiles.h"
#include "support/Watchdog.h"
#include "gpi/BitmapDecode.h"

using namespace pm::test;
using pm::gpi::BitmapFacts;
using pm::gpi::DecodeBitmap;
using pm::gpi::Pixel;
using pm::gpi::Surface;

namespace {

// The pel (x, y) of an uncompressed bitmap whose file header is at `base`,
// read straight from the bytes: bottom row first, rows padded to 4 bytes.
Pixel PelByHand(const std::vector<uint8_t>& f, size_t base, int x, int y) {
    // The pel offset is used as counted from the start of the whole file, so base is not added to
    // it below. The palette, in contrast, is found relative to base. The two differ only for a
    // bitmap inside an array.
    const uint32_t offBits = Get32(f, base + 10), cbFix = Get32(f, base + 14);
    // A 12-byte info header keeps the width in 16 bits at 18 and the depth at 24. Longer ones keep
    // a 32-bit width at 18, which moves the depth to 28.
    const bool old = cbFix == 12;
    const uint32_t cx = old ? Get16(f, base + 18) : Get32(f, base + 18);
    const uint32_t bits = old ? Get16(f, base + 24) : Get16(f, base + 28);
    // Rounds the row's bits up to whole 32-bit words. A row of 25 pels at 8 bits has 200 bits, and
    // (200 + 31) / 32 * 4 gives 28 bytes, three of them padding.
    const size_t stride = (cx * bits + 31) / 32 * 4;
    const size_t row = offBits + size_t(y) * stride;
    auto bgr = [&](size_t at) {
        return 0xFF000000u | (uint32_t(f[at + 2]) << 16) | (uint32_t(f[at + 1]) << 8) | f[at];
    };
    if (bits == 24) return bgr(row + size_t(x) * 3);
    // The leftmost pel sits in the high bits: at 4 bits an even x takes the upper half of the
    // byte, and at 1 bit x = 0 is bit 7. Any depth other than 24, 8 or 4 falls through to the
    // 1-bit case, so 16-bit and 32-bit bitmaps must not be passed here.
    uint32_t index = bits == 8   ? f[row + size_t(x)]
                     : bits == 4 ? (f[row + size_t(x) / 2] >> (x % 2 ? 0 : 4)) & 15
                                 : (f[row + size_t(x) / 8] >> (7 - x % 8)) & 1;
    // Palette entries take 3 bytes after a 12-byte header and 4 otherwise. With base 14, a 12-byte
    // header and index 2, the entry is at 14 + 14 + 12 + 6 = 46.
    return bgr(base + 14 + cbFix + index * (old ? 3 : 4));
}

// What the decoder must report for one fixture: the surface size and the header facts. Rows with a
// base of SIZE_MAX have only these checked here, because PelByHand cannot follow run-length data.
struct FixtureCase {
    const char* file;
    int cx, cy, bits;
    uint32_t cbFix, compression;
    size_t base;  // where the chosen file header is, for the check by hand; SIZE_MAX: compressed
};

// The loops over this table stop at the entry whose file is null, so new fixtures go before it.
const FixtureCase kFixtures[] = {
    {"os2warpx8-v1.bmp", 388, 137, 8, 12, 0, 0},
    {"base_ew4-v1.bmp", 32, 32, 4, 12, 0, 0},
    {"xfolder24-v2.bmp", 134, 88, 24, 64, 0, 0},
    {"xwpminilogo-ba.bmp", 25, 16, 8, 12, 0, 14},  // the device-independent entry
    {"xfolder-win.bmp", 160, 160, 8, 40, 0, 0},
    {"logo-rle24.bmp", 279, 283, 24, 64, 4, SIZE_MAX},
    {"padlock-rle8.bmp", 40, 40, 8, 64, 1, SIZE_MAX},
    {"aoslogo24-v2.bmp", 300, 225, 24, 64, 0, 0},
    {"attrib4-v1.bmp", 640, 322, 4, 12, 0, 0},
    {"menuconfig-v2.bmp", 32, 32, 4, 64, 0, 0},
    {"weasel8-v1.bmp", 40, 40, 8, 12, 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0},
};

TEST(BitmapFixtures, DecodeToTheirSizeWithTheirPels) {
    // One fixture stands for the whole folder. If it can be read, any other missing file fails the
    // test instead of skipping it.
    if (ReadFixture("weasel8-v1.bmp").empty()) GTEST_SKIP() << "fixtures not found in " << TAMRIND_FIXTURES;
    for (const FixtureCase* c = kFixtures; c->file; ++c) {
        std::vector<uint8_t> f = ReadFixture(c->file);
        ASSERT_FALSE(f.empty()) << c->file;
        Surface s;
        BitmapFacts facts;
        std::string error;
        ASSERT_TRUE(DecodeBitmap(f, &s, &error, &facts)) << c->file << ": " << error;
        EXPECT_EQ(s.width, c->cx) << c->file;
        EXPECT_EQ(s.height, c->cy) << c->file;
        EXPECT_EQ(facts.bitCount, c->bits) << c->file;
        EXPECT_EQ(facts.cbFix, c->cbFix) << c->file;
        EXPECT_EQ(facts.compression, c->compression) << c->file;
        if (c->base == SIZE_MAX) continue;
        // Samples a 4 by 4 grid that includes all four corners; a width of 25 gives columns 0, 8,
        // 12 and 24. The last column and the top row are where a wrong stride or an off-by-one in
        // the row count shows up.
        const int xs[] = {0, c->cx / 3, c->cx / 2, c->cx - 1}, ys[] = {0, c->cy / 4, c->cy / 2, c->cy - 1};
        for (int x : xs)
            for (int y : ys) EXPECT_EQ(s.At(x, y), PelByHand(f, c->base, x, y)) << c->file << " at " << x << "," << y;
    }
}

TEST(BitmapFixtures, RunLengthPelsMatchTheRunsInTheFile) {
    std::vector<uint8_t> rle8 = ReadFixture("padlock-rle8.bmp"), rle24 = ReadFixture("logo-rle24.bmp");
    if (rle8.empty() || rle24.empty()) GTEST_SKIP() << "fixtures not found in " << TAMRIND_FIXTURES;
    Surface s;
    std::string error;
    // Padlock: two rows of 40 pels of colour 0, then on row 2 a run of 21,
    // a literal run of five (1 2 1 0 0), and 14 more.
    ASSERT_TRUE(DecodeBitmap(rle8, &s, &error)) << error;
    // Run-length data is read from the pel offset in the file header, not from the end of the
    // palette, since the two need not meet.
    const size_t pels = Get32(rle8, 10);
    // These three checks pin the bytes that the later expectations index. The first two rows take
    // 8 bytes, then 0x15 is a run count of 21, and the pair 0, 5 opens a literal run whose colours
    // start at pels + 12.
    ASSERT_EQ(rle8[pels + 8], 0x15);
    ASSERT_EQ(rle8[pels + 10], 0);
    ASSERT_EQ(rle8[pels + 11], 5);
    // The palette is used only as far as the pels need; pels are found by the offset.
    auto colour = [&](int i) {
        // The palette follows the 14-byte file header and the 64-byte info header, with 4 bytes
        // per entry stored blue first. Colour 2 is therefore at 86.
        size_t at = 14 + 64 + size_t(i) * 4;
        return 0xFF000000u | (uint32_t(rle8[at + 2]) << 16) | (uint32_t(rle8[at + 1]) << 8) | rle8[at];
    };
    EXPECT_EQ(s.At(0, 0), colour(0));
    EXPECT_EQ(s.At(39, 1), colour(0));
    // The run of 21 covers x 0 to 20, so this is its last pel and x 21 is the first literal one.
    // Checking both sides catches a run that is one pel too long or too short.
    EXPECT_EQ(s.At(20, 2), colour(0));
    EXPECT_EQ(s.At(21, 2), colour(rle8[pels + 12]));
    EXPECT_EQ(s.At(22, 2), colour(rle8[pels + 13]));
    EXPECT_EQ(s.At(23, 2), colour(rle8[pels + 14]));
    // If colours 1 and 2 were equal, swapped literal pels would pass the checks above unnoticed.
    EXPECT_NE(colour(1), colour(2));
    // Logo: the run at 0xD4 is four grey pels on row 13 from x 22.
    ASSERT_TRUE(DecodeBitmap(rle24, &s, &error)) << error;
    ASSERT_EQ(rle24[0xD4], 4);
    // The count byte is followed by the colour as blue, green, red, so red comes from the highest
    // of the three addresses.
    const Pixel grey = 0xFF000000u | (uint32_t(rle24[0xD7]) << 16) | (uint32_t(rle24[0xD6]) << 8) | rle24[0xD5];
    for (int x = 22; x < 26; ++x) EXPECT_EQ(s.At(x, 13), grey) << x;
    // The pel just left of the run must differ, which proves that the run starts at x 22 and not
    // earlier.
    EXPECT_NE(s.At(21, 13), grey);
    EXPECT_EQ(s.At(0, 0), 0xFF000000u);
}

// A bitmap built in the test and the pels it must give, as ((x, y), colour) pairs. An empty list
// of pels means that the decoder must refuse the file, and cx and cy are then not looked at.
struct MadeCase {
    const char* name;
    std::vector<uint8_t> file;
    int cx, cy;
    std::vector<std::pair<std::pair<int, int>, Pixel>> pels;
};

TEST(BitmapDecode, ReadsEveryDepthAndCompression) {
    const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    // In the 1-bit case the bottom row 0xA0 is 101 in binary, giving blue, red, blue, and 0x40
    // above it gives red, blue, red. In the RLE8 case the run 2, 1 fills x 0 and 1, then 0, 2, 1,
    // 1 jumps one right and one up from (2, 0) to (3, 1), where a single pel is drawn. The pels
    // jumped over take colour 0, here red. The nine colour bytes of the RLE24 literal are followed
    // by one padding byte, which keeps the end mark 0, 1 on an even offset.
    const MadeCase cases[] = {
        {"1-bit 1.x",
         MakeBitmap(12, 3, 2, 1, 0, {red, blue}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}),
         3,
         2,
         {{{0, 0}, 0xFF0000FF},
          {{1, 0}, 0xFFFF0000},
          {{2, 0}, 0xFF0000FF},
          {{1, 1}, 0xFF0000FF},
          {{0, 1}, 0xFFFF0000}}},
        {"4-bit 2.x short header",
         MakeBitmap(16, 3, 1, 4, 0, std::vector<uint32_t>(16, green), {0x00, 0x00, 0, 0}),
         3,
         1,
         {{{2, 0}, 0xFF00FF00}}},
        {"16-bit 5-5-5",
         MakeBitmap(40, 2, 1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}),
         2,
         1,
         {{{0, 0}, 0xFFFF0000}, {{1, 0}, 0xFF0000FF}}},
        {"32-bit",
         MakeBitmap(40, 1, 2, 32, 0, {}, {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0}),
         1,
         2,
         {{{0, 0}, 0xFF332211}, {{0, 1}, 0xFF665544}}},
        {"RLE8 with a jump",
         MakeBitmap(40, 4, 2, 8, 1, {red, green}, {2, 1, 0, 2, 1, 1, 1, 1, 0, 1}),
         4,
         2,
         {{{0, 0}, 0xFF00FF00},
          {{1, 0}, 0xFF00FF00},
          {{2, 0}, 0xFFFF0000},
          {{0, 1}, 0xFFFF0000},
          {{3, 1}, 0xFF00FF00}}},
        {"RLE4 alternating run and literal",
         MakeBitmap(40, 5, 1, 4, 2, {red, green, blue}, {3, 0x12, 0, 3, 0x21, 0x00, 0, 1}),
         6,
         1,
         {}},  // 6 pels on a 5-pel row: refused below
        {"RLE24 literal",
         MakeBitmap(64, 3, 1, 24, 4, {}, {0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1}),
         3,
         1,
         {{{0, 0}, 0xFF030201}, {{1, 0}, 0xFF060504}, {{2, 0}, 0xFF090807}}},
    };
    for (const MadeCase& c : cases) {
        Surface s;
        std::string error;
        bool ok = DecodeBitmap(c.file, &s, &error);
        // Refused cases leave the loop body here, before anything reads the surface.
        if (c.pels.empty()) {
            EXPECT_FALSE(ok) << c.name;
            continue;
        }
        ASSERT_TRUE(ok) << c.name << ": " << error;
        EXPECT_EQ(s.width, c.cx) << c.name;
        EXPECT_EQ(s.height, c.cy) << c.name;
        for (const auto& [at, want] : c.pels)
            EXPECT_EQ(s.At(at.first, at.second), want) << c.name << " at " << at.first << "," << at.second;
    }
}

// The byte 0x12 holds two colours, upper half first. The run of 2 gives 1, 2 and the literal run
// of 3 gives 1, 2, 0, so together they fill the 5-pel row exactly. One more pel would be the
// refused case of the table above.
TEST(BitmapDecode, RleFourAlternatesTheTwoColoursOfARun) {
    std::vector<uint8_t> f =
        MakeBitmap(40, 5, 1, 4, 2, {0xFF0000, 0x00FF00, 0x0000FF}, {2, 0x12, 0, 3, 0x12, 0x00, 0, 1});
    Surface s;
    std::string error;
    ASSERT_TRUE(DecodeBitmap(f, &s, &error)) << error;
    const Pixel want[] = {0xFF00FF00, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};  // run 1 2, literal 1 2 0
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s.At(x, 0), want[x]) << x;
}

TEST(BitmapDecode, WindowsTopDownRowsComeOutBottomFirst) {
    std::vector<uint8_t> f = MakeBitmap(40, 1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0});
    // Offset 22 is the height in a 40-byte header. Stored as -2 it means two rows with the top one
    // first, so the decoder has to turn them over to keep row 0 at the bottom.
    Put32(f, 22, uint32_t(-2));
    Surface s;
    std::string error;
    ASSERT_TRUE(DecodeBitmap(f, &s, &error)) << error;
    EXPECT_EQ(s.At(0, 1), 0xFF030201u);  // the first row in the file is the top
    EXPECT_EQ(s.At(0, 0), 0xFF060504u);
}

struct DamageCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* why;  // part of the message
};

// Takes the file by value and returns the changed copy, so one good bitmap can serve many damage
// cases and calls can be nested to change two fields. The same goes for With16.
std::vector<uint8_t> With32(std::vector<uint8_t> f, size_t at, uint32_t v) {
    Put32(f, at, v);
    return f;
}
std::vector<uint8_t> With16(std::vector<uint8_t> f, size_t at, uint32_t v) {
    Put16(f, at, v);
    return f;
}

TEST(BitmapDecode, RefusesDamagedPictures) {
    // A 4 x 4 picture of 78 bytes: 14 + 40 for the headers, 8 for two colours and 16 pels. The
    // cases patch its fields by offset: pel offset 10, header size 14, width 18, height 22, planes
    // 26, depth 28, compression 30 and colours used 46. In the 12-byte header of the next bitmap,
    // width and height are words at 18 and 20.
    const std::vector<uint8_t> good = MakeBitmap(40, 4, 4, 8, 0, {0xFF0000, 0x00FF00}, std::vector<uint8_t>(16, 1));
    const std::vector<uint8_t> old = MakeBitmap(12, 4, 4, 8, 0, {0xFF0000}, std::vector<uint8_t>(16, 0));
    const std::vector<uint8_t> rle = MakeBitmap(40, 4, 2, 8, 1, {0xFF0000}, {5, 0, 0, 1});
    // Each file breaks one rule. The palette case keeps 60 bytes, 6 past the headers, yet claims
    // 200 colours, which need 800. The literal case announces six pels and supplies two, and the
    // jump goes 9 to the right in a picture 2 wide. The early end has one run of 2 pels for three
    // rows and no end mark.
    const DamageCase cases[] = {
        {"pels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "past the end"},
        {"offset beyond the file", With32(good, 10, 5000), "past the end"},
        {"huge 2.x dimensions", With32(With32(good, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF), "size"},
        {"huge 1.x dimensions", With16(With16(old, 18, 0xFFFF), 20, 0xFFFF), "size"},
        {"zero width", With32(good, 18, 0), "size"},
        {"seven bits per pel", With16(good, 28, 7), "bits per pel"},
        {"two planes", With16(good, 26, 2), "planes"},
        {"unknown compression", With32(good, 30, 9), "compression"},
        {"RLE8 on a 4-bit picture", With16(rle, 28, 4), "RLE8"},
        {"odd info header", With32(good, 14, 13), "info header"},
        {"palette past the end", With32(std::vector<uint8_t>(good.begin(), good.begin() + 60), 46, 200), "palette"},
        {"RLE run past the row", rle, "row"},
        {"RLE literal past the data", MakeBitmap(40, 8, 1, 8, 1, {0}, {0, 6, 1, 2}), "literal"},
        {"RLE jump outside", MakeBitmap(40, 2, 2, 8, 1, {0}, {0, 2, 9, 0, 0, 1}), "jump"},
        {"RLE ends early", MakeBitmap(40, 2, 3, 8, 1, {0}, {2, 0}), "end early"},
        {"not a bitmap", std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0}, "not a bitmap"},
        {"empty", std::vector<uint8_t>{}, "not a bitmap"},
        {"file header only", std::vector<uint8_t>(good.begin(), good.begin() + 14), "cut short"},
    };
    for (const DamageCase& c : cases) {
        // An exact-sized copy, so that a read past its end is caught.
        std::vector<uint8_t> bytes(c.file);
        Surface s;
        std::string error;
        EXPECT_FALSE(DecodeBitmap(bytes, &s, &error)) << c.name;
        // Matching the message matters: a file refused for some other reason would otherwise hide
        // a check that no longer works.
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
    Surface s;
    std::string error;
    // The undamaged bitmap must decode, or the refusals built from it would prove nothing about
    // the damage.
    EXPECT_TRUE(DecodeBitmap(good, &s, &error)) << error;
}

// A Windows bit-field bitmap of one row: a 40-byte info header followed by
// the red, green and blue masks, then the pels.
std::vector<uint8_t> BitFields(int bits, uint32_t red, uint32_t green, uint32_t blue, std::vector<uint8_t> pels) {
    // The width follows from the number of pel bytes, rounded down. Eight bytes make 4 pels at 16
    // bits or 2 at 32, and 73 bytes at 32 bits make 18 with one byte left over.
    const int cx = int(pels.size() * 8 / size_t(bits));
    // The three zero palette entries only reserve 12 bytes at offsets 54 to 65, where the masks
    // are written next. MakeBitmap also records them as 3 colours used, which is why that count is
    // reset.
    std::vector<uint8_t> f = MakeBitmap(40, cx, 1, bits, 3, {0, 0, 0}, pels);
    Put32(f, 46, 0);  // the three words after the header are masks, not colours
    Put32(f, 54, red);
    Put32(f, 58, green);
    Put32(f, 62, blue);
    return f;
}

TEST(BitmapDecode, AWholeWordColourMaskIsRefusedNotLoopedOver) {
    // Found by an attack on the desktop: this file once kept the decoder
    // measuring its masks forever.
    std::vector<uint8_t> pels(73, 0xA5);
    std::vector<uint8_t> f = BitFields(32, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, pels);
    // 14 + 40 bytes of headers, 12 of masks and 73 of pels. The check keeps the file at this exact
    // shape if BitFields or MakeBitmap changes.
    ASSERT_EQ(f.size(), 139u);
    // Declared before the decoding calls so that it is alive during both of them.
    pm::test::Watchdog watchdog(10, "decoding a bitmap with whole-word masks did not end");
    Surface s;
    std::string error;
    EXPECT_FALSE(DecodeBitmap(f, &s, &error));
    // Each mask alone is non-empty, unbroken and no wider than the pel, so overlap is the only
    // fault left to report.
    EXPECT_NE(error.find("overlap"), std::string::npos) << error;
    EXPECT_FALSE(pm::gpi::DecodePicture(f, &s, &error));
}

// The expected messages also fix the order of the checks. With one full mask and two empty ones,
// the empty green is reported; with all three empty, red is named first. Changing that order in
// the decoder means changing this table.
TEST(BitmapDecode, DamagedColourMasksAreRefused) {
    const struct {
        const char* name;
        int bits;
        uint32_t red, green, blue;
        const char* why;
    } cases[] = {
        {"all three the whole pel", 32, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "overlap"},
        {"one the whole pel, two empty", 32, 0xFFFFFFFF, 0, 0, "green mask is empty"},
        {"all empty", 16, 0, 0, 0, "red mask is empty"},
        {"blue empty", 32, 0xFF0000, 0xFF00, 0, "blue mask is empty"},
        {"wider than a 16-bit pel", 16, 0x1F0000, 0x03E0, 0x001F, "red mask is wider than a pel of 16 bits"},
        {"the top half of a 16-bit pel's word", 16, 0x7C00, 0xFFFF0000, 0x001F, "green mask is wider"},
        {"a gap in the middle", 32, 0xFF00FF, 0xFF00, 0xFF000000, "red mask is not one run"},
        {"the top and bottom bits", 16, 0x7C00, 0x03E0, 0x8001, "blue mask is not one run"},
        {"green reaches into blue", 16, 0x7C00, 0x03F0, 0x001F, "overlap"},
        {"red and blue the same", 32, 0xFF, 0xFF00, 0xFF, "overlap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = BitFields(c.bits, c.red, c.green, c.blue, std::vector<uint8_t>(8, 0x5A));
        Surface s;
        std::string error;
        EXPECT_FALSE(DecodeBitmap(f, &s, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// Narrow channels are widened to the full range and wide ones cut to their top eight bits. In the
// 4-4-4 case the pel is 0x0F08, so blue 8 of 15 becomes 0x88. In the 10-11-11 case red is 0x3FC of
// ten bits, whose top eight are 0xFF, where scaling 1020 of 1023 would give 254.
TEST(BitmapDecode, ColourMasksOfAnyWidthAndPlaceGiveEightBitChannels) {
    const struct {
        const char* name;
        int bits;
        uint32_t red, green, blue;
        std::vector<uint8_t> pel;  // one pel, low byte first
        Pixel want;
    } cases[] = {
        {"5-6-5, all set", 16, 0xF800, 0x07E0, 0x001F, {0xFF, 0xFF}, 0xFFFFFFFF},
        {"5-6-5, green alone", 16, 0xF800, 0x07E0, 0x001F, {0xE0, 0x07}, 0xFF00FF00},
        {"4-4-4 widened", 16, 0x0F00, 0x00F0, 0x000F, {0x08, 0x0F}, 0xFFFF0088},
        {"one bit each at the top", 16, 0x8000, 0x4000, 0x2000, {0x00, 0xA0}, 0xFFFF00FF},
        {"10-11-11 to the pel's last bit",
         32,
         0xFFC00000,
         0x003FF800,
         0x000007FF,
         {0xFF, 0x07, 0x00, 0xFF},
         0xFFFF00FF},
        {"blue in the top byte", 32, 0x0000FF00, 0x00FF0000, 0xFF000000, {0x00, 0x12, 0x34, 0x56}, 0xFF123456},
        {"a 32-bit channel", 32, 0xFFFFFFFF - 3, 2, 1, {0x02, 0x00, 0x00, 0x80}, 0xFF80FF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pels = c.pel;
        // Pads the pel to a full 4-byte row. At 16 bits this makes a second, zero pel, which is
        // not checked.
        pels.resize(4, 0);
        std::vector<uint8_t> f = BitFields(c.bits, c.red, c.green, c.blue, pels);
        Surface s;
        std::string error;
        ASSERT_TRUE(DecodeBitmap(f, &s, &error)) << error;
        EXPECT_EQ(s.At(0, 0), c.want) << std::hex << s.At(0, 0);
    }
}

TEST(BitmapDecode, BitmapArraysThatLoopOrPointOutsideAreRefused) {
    // Two entries, each a 1 x 1 bitmap; the second is for a 1024 x 768 screen.
    auto entry = [](size_t at, uint32_t next, uint32_t cxDisplay, uint8_t blue) {
        std::vector<uint8_t> bm = MakeBitmap(12, 1, 1, 24, 0, {}, {blue, 2, 3, 0});
        std::vector<uint8_t> e(14, 0);
        e[0] = 'B';
        e[1] = 'A';
        Put32(e, 2, 40);
        Put32(e, 6, next);
        Put16(e, 10, cxDisplay);
        Put16(e, 12, cxDisplay ? 768 : 0);
        e.insert(e.end(), bm.begin(), bm.end());
        // MakeBitmap counts the pel offset from its own start, so the entry's position and its
        // 14-byte array header are added. The bitmap's own value is 26, which becomes 40 in the
        // first entry and 84 in the second, at 44.
        Put32(e, 14 + 10, Get32(e, 14 + 10) + uint32_t(at + 14));  // offsets count from the start of the array
        return e;
    };
    // Built only to learn the size of an entry, 44 bytes, which the real first entry then needs as
    // its link to the second.
    std::vector<uint8_t> first = entry(0, 0, 1024, 9);
    std::vector<uint8_t> ba = entry(0, uint32_t(first.size()), 1024, 9);
    // A display width and height of 0 mark the entry as device-independent, and a next offset of 0
    // ends the list. Its blue value of 7, against 9 in the first, shows which entry was picked.
    std::vector<uint8_t> second = entry(ba.size(), 0, 0, 7);
    ba.insert(ba.end(), second.begin(), second.end());
    Surface s;
    std::string error;
    ASSERT_TRUE(DecodeBitmap(ba, &s, &error)) << error;
    EXPECT_EQ(s.At(0, 0), 0xFF030207u) << "the device-independent entry is chosen";
    const size_t secondAt = first.size();
    EXPECT_FALSE(DecodeBitmap(With32(ba, secondAt + 6, 2), &s, &error));  // points back
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
    // The link equals the file size, so it points just past the last byte.
    EXPECT_FALSE(DecodeBitmap(With32(ba, 6, uint32_t(ba.size())), &s, &error));
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
    // Offset 3 lies ahead of the first entry and inside the file, so it passes the range check and
    // is refused because no BA mark stands there.
    EXPECT_FALSE(DecodeBitmap(With32(ba, 6, 3), &s, &error));
    EXPECT_NE(error.find("BA"), std::string::npos) << error;
}

TEST(BitmapDecode, EveryCutOfEveryFixtureIsRefusedOrWhole) {
    if (ReadFixture("weasel8-v1.bmp").empty()) GTEST_SKIP() << "fixtures not found in " << TAMRIND_FIXTURES;
    for (const FixtureCase* c = kFixtures; c->file; ++c) {
        std::vector<uint8_t> f = ReadFixture(c->file);
        Surface whole;
        std::string error;
        ASSERT_TRUE(DecodeBitmap(f, &whole, &error)) << c->file;
        // Files under 600 bytes are cut at every length and larger ones at even steps, which keeps
        // the count below 600 for each fixture.
        const size_t step = std::max<size_t>(1, f.size() / 300);
        int refused = 0;
        for (size_t len = 0; len < f.size(); len += step) {
            std::vector<uint8_t> cut(f.begin(), f.begin() + ptrdiff_t(len));
            Surface s;
            if (DecodeBitmap(cut, &s, &error)) {
                // Only bytes the picture does not need may be missing: a
                // final end mark, or the other entries of an array.
                EXPECT_TRUE(s.pixels == whole.pixels) << c->file << " cut to " << len;
            } else {
                ++refused;
                EXPECT_FALSE(error.empty());
            }
        }
        // The first cut is the empty file, so at least one refusal is due for each fixture.
        EXPECT_GT(refused, 0) << c->file;
    }
}

TEST(BitmapDecode, MutatedFixturesNeverCrashTheDecoder) {
    const char* files[] = {"padlock-rle8.bmp", "weasel8-v1.bmp",  "xwpminilogo-ba.bmp",
                           "actsclok.ico",     "lastitem-ba.ico", "base_ew4-v1.bmp"};
    if (ReadFixture(files[0]).empty()) GTEST_SKIP() << "fixtures not found in " << TAMRIND_FIXTURES;
    // A fixed seed makes the generator give the same changes on each run, so a failure can be
    // repeated.
    std::mt19937 rng(1993);
    int decoded = 0, refused = 0;
    for (const char* name : files) {
        const std::vector<uint8_t> original = ReadFixture(name);
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> f = original;
            int changes = 1 + int(rng() % 4);
            for (int i = 0; i < changes; ++i) {
                // Odd rounds change bytes anywhere. Even rounds stay within the first 120, where a
                // change is more likely to hit a header than pel data.
                size_t at = rng() % std::min<size_t>(f.size(), round % 2 ? f.size() : 120);
                f[at] = uint8_t(rng());
            }
            if (round % 5 == 0) f.resize(rng() % f.size());
            Surface s;
            std::string error;
            // DecodePicture is used because the list mixes bitmaps with icons, which DecodeBitmap
            // does not take.
            if (pm::gpi::DecodePicture(f, &s, &error)) {
                ++decoded;
                // Damage may alter the size, but the surface must still hold exactly width times
                // height pels.
                EXPECT_EQ(s.pixels.size(), size_t(s.width) * size_t(s.height));
                EXPECT_GT(s.width, 0);
            } else {
                ++refused;
                EXPECT_FALSE(error.empty());
            }
        }
    }
    // Both outcomes must occur, or one branch of the loop would have gone unchecked.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

// A pel of a pointer's masks, read from the bytes: the lower half of the
// mask bitmap is the XOR mask, the upper half the AND mask.
int MaskBit(const std::vector<uint8_t>& f, size_t header, int x, int y) {
    // The width is read as 16 bits at 18, so this works only for masks with a 12-byte info header.
    // For a 16-pel width the stride is 4, and pel (10, 17) is bit 5 of byte 17 * 4 + 1 = 69 past
    // the pel offset.
    const uint32_t offBits = Get32(f, header + 10), cx = Get16(f, header + 18);
    const size_t stride = (cx + 31) / 32 * 4;
    return (f[offBits + size_t(y) * stride + size_t(x) / 8] >> (7 - x % 8)) & 1;
}

TEST(Pointers, IconArraysGiveTheNearestSizeWithItsMasks) {
    std::vector<uint8_t> clock = ReadFixture("actsclok.ico"), last = ReadFixture("lastitem-ba.ico");
    if (clock.empty() || last.empty()) GTEST_SKIP() << "fixtures not found in " << TAMRIND_FIXTURES;
    pm::gpi::PointerImage p;
    std::string error;
    ASSERT_TRUE(pm::gpi::DecodePointer(clock, 32, &p, &error)) << error;
    EXPECT_EQ(p.image.width, 32);
    EXPECT_EQ(p.image.height, 32);
    EXPECT_EQ(p.hotspot.x, 16);
    EXPECT_EQ(p.hotspot.y, 16);
    EXPECT_EQ(p.bitCount, 4);
    ASSERT_TRUE(pm::gpi::DecodePointer(clock, 20, &p, &error)) << error;
    EXPECT_EQ(p.image.width, 20);
    ASSERT_TRUE(pm::gpi::DecodePointer(clock, 40, &p, &error)) << error;
    EXPECT_EQ(p.image.width, 40);

    // The mono 16 x 16 icon of the mixed array, pel by pel against its masks.
    ASSERT_TRUE(pm::gpi::DecodePointer(last, 16, &p, &error)) << error;
    ASSERT_EQ(p.image.width, 16);
    ASSERT_EQ(p.bitCount, 1);
    // The icon's own header comes after the 14-byte header of the first array entry.
    const size_t header = 14;
    ASSERT_EQ(last[header], 'I');
    int opaque = 0, clear = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Both masks share one bitmap 32 rows high, so the AND bit of row y is 16 rows above
            // its XOR bit.
            int xorBit = MaskBit(last, header, x, y), andBit = MaskBit(last, header, x, y + 16);
            Pixel got = p.image.At(x, y);
            bool inverted = p.invert[size_t(y) * 16 + size_t(x)] != 0;
            // An AND bit of 0 makes the pel opaque, white or black by its XOR bit. An AND bit of 1
            // makes it transparent with alpha 0, and the XOR bit then says whether the screen
            // beneath is inverted.
            if (andBit == 0) {
                ++opaque;
                EXPECT_EQ(got, xorBit ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
            } else {
                ++clear;
                EXPECT_EQ(got >> 24, 0u) << x << "," << y;
                EXPECT_EQ(inverted, xorBit == 1) << x << "," << y;
            }
        }
    // Guards against an icon with only one kind of pel, which would leave half of the rules above
    // untested.
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);
    // Asked for 32, the same array gives a colour icon.
    ASSERT_TRUE(pm::gpi::DecodePointer(last, 32, &p, &error)) << error;
    EXPECT_EQ(p.image.width, 32);
    EXPECT_GT(p.bitCount, 1);
    // A bitmap is not a pointer, and a pointer not a bitmap.
    Surface s;
    EXPECT_FALSE(DecodeBitmap(last, &s, &error));
    EXPECT_FALSE(pm::gpi::DecodePointer(ReadFixture("weasel8-v1.bmp"), 32, &p, &error));
    // DecodePicture accepts the pointer file that DecodeBitmap has just refused, and returns its
    // 32-pel image.
    EXPECT_TRUE(pm::gpi::DecodePicture(last, &s, &error)) << error;
    EXPECT_EQ(s.width, 32);
}

}  // namespace
