// The menu, accelerator tables, help tables and pictures of both builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pmwin.h"
#include "res/Resources.h"

namespace {

// Each test loads one resource by module handle and id through pm::res and compares what comes
// back, row by row in stored order, with an expected table written out here. The two handles stand
// for the two builds, which share most of the data and differ in code page and in a few help rows.
// Sizes are asserted before any indexing, so a short result ends the test instead of reading past
// a vector. The pictures come back as a pointer and a length, so their headers are decoded by hand
// with U16 and U32.
constexpr HMODULE kFull = TAMRIND_TEST_HMOD_FULL;
constexpr HMODULE kStandalone = TAMRIND_TEST_HMOD_STANDALONE;

struct MenuRow {
    int depth;  // 0: the pop-up itself, 1: inside a submenu
    USHORT id;
    USHORT style;
    USHORT attr;
    // Set only in the expected rows. Rows made by Flatten leave it null and keep their strings in
    // a second vector, at the same index.
    const char* text;
};

// The pop-up menu in order, submenu items right after their submenu.
const MenuRow kMenu[] = {
    {0, 410, MIS_TEXT, 0, "~Settings"},
    {0, 411, MIS_TEXT | MIS_SUBMENU, 0, "~Bitmap"},
    {1, 412, MIS_TEXT, 0, "~Refresh"},
    {1, 413, MIS_TEXT, 0, "~Select"},
    {1, 414, MIS_TEXT, 0, "~Delete"},
    {1, 415, MIS_TEXT, 0, "~Random"},
    {0, 417, MIS_TEXT, 0, "~Lockup"},
    {0, 420, MIS_TEXT | MIS_SUBMENU, 0, "~Help"},
    {1, SC_HELPINDEX, MIS_TEXT | MIS_SYSCOMMAND, 0, "Help ~index"},
    {1, 421, MIS_TEXT, 0, "~General help"},
    {1, 422, MIS_TEXT, 0, "~Using help"},
    {1, 0, MIS_SEPARATOR, MIA_DISABLED, ""},
    {1, 423, MIS_TEXT, 0, "~Product information"},
};

// Walks the tree in pre-order, so that a submenu's items follow the item that opens it: 411 at
// depth 0, then 412 to 415 at depth 1, then 417 back at depth 0. Both vectors grow in step and are
// not cleared first.
void Flatten(const std::vector<pm::res::MenuItemTemplate>& items, int depth, std::vector<MenuRow>* out,
             std::vector<std::string>* texts) {
    for (const auto& i : items) {
        texts->push_back(i.text);
        out->push_back({depth, i.id, i.style, i.attr, nullptr});
        Flatten(i.submenu, depth + 1, out, texts);
    }
}

TEST(Menu, PopupMenuOfBothBuilds) {
    // Only the code page differs between the builds; both must match the same kMenu.
    for (auto [hmod, cp] : {std::pair{kFull, 437u}, std::pair{kStandalone, 850u}}) {
        SCOPED_TRACE(hmod);
        pm::res::MenuTemplate m;
        ASSERT_TRUE(pm::res::LoadMenu(hmod, 405, &m));
        EXPECT_EQ(m.codepage, cp);
        std::vector<MenuRow> rows;
        std::vector<std::string> texts;
        Flatten(m.items, 0, &rows, &texts);
        // Fatal, because the loop below indexes kMenu, rows and texts with the same i.
        ASSERT_EQ(rows.size(), std::size(kMenu));
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(kMenu[i].text);
            EXPECT_EQ(rows[i].depth, kMenu[i].depth);
            EXPECT_EQ(rows[i].id, kMenu[i].id);
            EXPECT_EQ(rows[i].style, kMenu[i].style);
            EXPECT_EQ(rows[i].attr, kMenu[i].attr);
            EXPECT_EQ(texts[i], kMenu[i].text);
        }
    }
}

TEST(Accelerators, AltOAndAltLowerOGiveOk) {
    for (HMODULE hmod : {kFull, kStandalone}) {
        for (ULONG id : {406u, 407u}) {
            SCOPED_TRACE(std::to_string(hmod) + "/" + std::to_string(id));
            pm::res::AccelTemplate t;
            ASSERT_TRUE(pm::res::LoadAccel(hmod, id, &t));
            EXPECT_EQ(t.codepage, hmod == kFull ? 437u : 850u);
            ASSERT_EQ(t.entries.size(), 2u);
            EXPECT_EQ(t.entries[0].key, 'O');
            EXPECT_EQ(t.entries[1].key, 'o');
            for (const auto& e : t.entries) {
                // AF_CHAR entries match on the character code, where 'O' and 'o' are different
                // values, so each case of the letter needs an entry of its own.
                EXPECT_EQ(e.fs, AF_CHAR | AF_ALT);
                EXPECT_EQ(e.cmd, DID_OK);
            }
        }
    }
}

struct HelpRow {
    USHORT window, subtable, panel;
};

std::vector<HelpRow> HelpTable(bool withDesktopWarning) {
    std::vector<HelpRow> rows = {{400, 451, 400}, {401, 453, 401}, {406, 452, 406}, {407, 453, 407}};
    // Windows 440 and up all share subtable 454. The full build runs to 447 and so has 4 + 8 = 12
    // rows; the stand-alone build stops at 446 and has 11.
    for (USHORT id = 440; id <= (withDesktopWarning ? 447 : 446); ++id) rows.push_back({id, 454, id});
    return rows;
}

TEST(HelpTables, MainTableOfBothBuilds) {
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "stand-alone");
        std::vector<pm::res::HelpTableEntry> got;
        ASSERT_TRUE(pm::res::LoadHelpTable(full ? kFull : kStandalone, 450, &got));
        auto want = HelpTable(full);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].idWindow, want[i].window) << i;
            EXPECT_EQ(got[i].idSubtable, want[i].subtable) << i;
            EXPECT_EQ(got[i].idExtPanel, want[i].panel) << i;
        }
    }
}

// The entries are compared by index, so their order is part of the expectation: 492 comes before
// 491 in table 453, for example.
struct SubtableCase {
    const char* name;
    HMODULE hmod;
    ULONG id;
    std::vector<std::pair<USHORT, USHORT>> entries;  // item, panel, in stored order
};

// For subtables in which each item opens the help panel of its own number.
std::vector<std::pair<USHORT, USHORT>> Same(std::initializer_list<USHORT> ids) {
    std::vector<std::pair<USHORT, USHORT>> v;
    for (USHORT id : ids) v.push_back({id, id});
    return v;
}

// Most menu items map to a panel of the same number. The exceptions are SC_HELPINDEX, which shares
// panel 420 with the Help submenu, and 421 and 422, which go to 462 and 463. Item 402 is expected
// in the full build only, as the last entry.
std::vector<std::pair<USHORT, USHORT>> MainItems(bool withList) {
    std::vector<std::pair<USHORT, USHORT>> v = {{410, 410},          {411, 411}, {412, 412}, {413, 413},
                                                {414, 414},          {415, 415}, {417, 417}, {420, 420},
                                                {SC_HELPINDEX, 420}, {421, 462}, {422, 463}, {423, 423}};
    if (withList) v.push_back({402, 402});
    return v;
}

TEST(HelpTables, SubtablesOfBothBuilds) {
    const SubtableCase cases[] = {
        {"full 451", kFull, 451, MainItems(true)},
        {"stand-alone 451", kStandalone, 451, MainItems(false)},
        {"full 452", kFull, 452, {{431, 406}}},
        {"stand-alone 452", kStandalone, 452, {{431, 406}}},
        {"full 453", kFull, 453,
         Same({480, 481, 483, 492, 491, 493, 484, 494, 501, 502, 503, 504, 505, 506, 511, 512, 513, 514, 515})},
        {"stand-alone 453", kStandalone, 453,
         Same({480, 481, 482, 483, 492, 491, 493, 484, 494, 501, 502, 503, 504, 505, 511, 512, 513, 514})},
        {"full 454", kFull, 454, {}},
        {"stand-alone 454", kStandalone, 454, {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::vector<pm::res::HelpSubtableEntry> got;
        // Table 454 is empty but present: the load must succeed and give no entries. The size
        // check alone could not tell that from a failed load, since got starts out empty.
        ASSERT_TRUE(pm::res::LoadHelpSubtable(tc.hmod, tc.id, &got));
        ASSERT_EQ(got.size(), tc.entries.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].idItem, tc.entries[i].first) << i;
            EXPECT_EQ(got[i].idPanel, tc.entries[i].second) << i;
        }
    }
}

// Puts the value together from bytes, lowest first, because fields lie at offsets such as 6 that
// are not aligned for a 32-bit read. Each byte is widened before the shift, so a top byte of 0x80
// or more does not run into the sign bit of an int.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

TEST(Pictures, LogoIsABitmapArrayOfOne16ColourBitmap) {
    const uint8_t* p = nullptr;
    size_t n = 0;
    ASSERT_TRUE(pm::res::LoadBitmapFile(kFull, RT_BITMAP, 430, &p, &n));
    // 92 is 14 bytes of array header, 14 of file header and 64 of info header; 64 more hold 16
    // colours of 4 bytes. Past this check the header reads below stay inside the data.
    ASSERT_GT(n, 92u + 64u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 2), "BA");
    EXPECT_EQ(U32(p + 6), 0u) << "the only entry of the array";
    const uint8_t* bm = p + 14;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bm), 2), "BM");
    EXPECT_EQ(U32(bm + 14), 64u) << "2.x info header";
    EXPECT_EQ(U32(bm + 18), 290u);
    EXPECT_EQ(U32(bm + 22), 112u);
    EXPECT_EQ(U16(bm + 28), 4u) << "16 colours";
    // Counted from the start of the whole file, not from bm, hence 14 + 14 + 64 + 64 = 156.
    uint32_t offBits = U32(bm + 10);
    EXPECT_EQ(offBits, 92u + 16u * 4u);
    // 290 pels at 4 bits are 145 bytes, padded to 148. With 112 rows that is 16576 bytes of
    // picture and 16732 in all.
    EXPECT_EQ(n, offBits + 148u * 112u) << "rows of 290 pels at 4 bits, padded to 4 bytes";
}

TEST(Pictures, IconIsAColourIconWithItsMask) {
    const uint8_t* p = nullptr;
    size_t n = 0;
    ASSERT_TRUE(pm::res::LoadBitmapFile(kFull, RT_POINTER, 400, &p, &n));
    ASSERT_GT(n, 100u + 78u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 2), "BA");
    const uint8_t* mask = p + 14;
    const uint8_t* colour = p + 100;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mask), 2), "CI");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(colour), 2), "CI");
    EXPECT_EQ(U32(mask + 18), 32u);
    EXPECT_EQ(U32(mask + 22), 64u) << "AND and XOR masks stacked";
    EXPECT_EQ(U16(mask + 28), 1u);
    EXPECT_EQ(U32(colour + 18), 32u);
    EXPECT_EQ(U32(colour + 22), 32u);
    uint32_t maskBits = U32(mask + 10), colourBits = U32(colour + 10);
    // A mask row of 32 pels at 1 bit takes 4 bytes and there are 64 rows, so the colour bits start
    // 256 bytes after the mask bits.
    EXPECT_EQ(colourBits, maskBits + 4u * 64u);
    // The colour depth is read from the file instead of being fixed here: at 4 bits a pel the
    // picture takes 512 bytes. Rows 32 pels wide fill whole 4-byte units at any such depth, so no
    // padding enters the sum.
    ASSERT_EQ(n, colourBits + 32u * 32u * U16(colour + 28) / 8u);
    // The corners of the picture frame are transparent: AND 1 at the top
    // left pel of the AND half (its last row in the file), XOR 0.
    EXPECT_EQ(p[maskBits + 4 * 63] & 0x80, 0x80);
    // Rows are stored bottom up: 0 to 31 are the XOR half, with its top at row 31, and 32 to 63
    // are the AND half. For the middle pel below, 16 down from row 63 is row 47, and byte 2 of
    // that row begins at pel 16.
    EXPECT_EQ(p[maskBits + 4 * 31] & 0x80, 0x00);
    // The middle of the picture is opaque: AND 0 at pel (16, 16 from the top).
    EXPECT_EQ(p[maskBits + 4 * (32 + 31 - 16) + 2] & 0x80, 0x00);
}

// The two tests above look at the full build only; byte equality carries their findings over to
// the stand-alone build.
TEST(Pictures, BothBuildsShareTheirPictures) {
    for (auto [type, id] : {std::pair{ULONG(RT_BITMAP), 430u}, std::pair{ULONG(RT_POINTER), 400u}}) {
        const uint8_t *a = nullptr, *b = nullptr;
        size_t na = 0, nb = 0;
        ASSERT_TRUE(pm::res::LoadBitmapFile(kFull, type, id, &a, &na));
        ASSERT_TRUE(pm::res::LoadBitmapFile(kStandalone, type, id, &b, &nb));
        // Must hold before the memcmp, which reads na bytes from both pictures.
        ASSERT_EQ(na, nb);
        EXPECT_EQ(std::memcmp(a, b, na), 0);
    }
}

}  // namespace
