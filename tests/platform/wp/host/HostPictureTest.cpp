// How a picture is laid out on an area of the host's screen under each fit,
// from a PNG (decoded whole) and from an OS/2 bitmap (read by rows): small
// pictures of lettered colours, compared pel by pel with the expected grid.
#include <gtest/gtest.h>

#include <map>

#include "HostTestSupport.h"
#include "display/Png.h"
#include "wp/Samples.h"
#include "wp/host/HostPicture.h"

namespace {

namespace fs = std::filesystem;
using pm::wp::host::HostFit;
using pm::wp::host::HostPicture;

// The letters' colours; '.' is the background.
const std::map<char, uint32_t> kColours = {
    {'A', 0xE00000}, {'B', 0x00C000}, {'C', 0x0000E0}, {'D', 0xE0E000},
    {'E', 0x00E0E0}, {'F', 0xE000E0}, {'G', 0x808080}, {'H', 0x404040},
};
// Held without alpha, as the picture colours are; comparisons with laid-out pels OR in 0xFF000000.
// It must differ from every colour in the map, or a bar could not be told from a picture pel.
constexpr uint32_t kBackground = 0x102030;

// Rows from the top, one letter a pel.
using Grid = std::vector<std::string>;

enum class Kind { Png, Bitmap };

// Writes the grid as a picture file of that kind.
fs::path WritePicture(const fs::path& dir, const Grid& grid, Kind kind) {
    // The grid needs at least one row, and its rows must all be as long as the first, since that
    // one gives the width.
    const int cx = int(grid[0].size()), cy = int(grid.size());
    if (kind == Kind::Png) {
        pm::gpi::Surface s(cx, cy);
        // Surface rows count from the bottom while the grid counts from the top, so in a two-row
        // grid y = 0 goes to row 1.
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) s.Row(cy - 1 - y)[x] = 0xFF000000u | kColours.at(grid[size_t(y)][size_t(x)]);
        const fs::path file = dir / "picture.png";
        std::string error;
        EXPECT_TRUE(pm::display::WritePng(s, file.string(), &error)) << error;
        return file;
    }
    std::vector<uint32_t> palette;
    // The map iterates in key order, so A to H land at palette entries 0 to 7 and c - 'A' below is
    // the right index ('C' gives 2). A gap in the letters would break that match.
    for (const auto& [letter, colour] : kColours) palette.push_back(colour);
    std::vector<uint8_t> indices;
    // The bitmap's indices are handed over bottom row first, so the grid is walked backwards.
    for (int y = cy - 1; y >= 0; --y)
        for (char c : grid[size_t(y)]) indices.push_back(uint8_t(c - 'A'));
    const fs::path file = dir / "picture.bmp";
    const std::vector<uint8_t> bytes = pm::wp::EncodeOs2Bitmap(cx, cy, 8, palette, indices);
    // Built from a range, so that zero bytes in the bitmap don't cut the string short.
    pm::test::WriteFile(file, std::string(bytes.begin(), bytes.end()));
    return file;
}

Grid AsGrid(const pm::gpi::Surface& s) {
    Grid grid;
    for (int y = s.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t p = s.At(x, y);
            // Stays '?' for a pel that is not fully opaque or matches no listed colour exactly, so
            // a blended pel fails the comparison and shows in the printed grid.
            char letter = '?';
            if (p == (0xFF000000u | kBackground)) letter = '.';
            for (const auto& [l, colour] : kColours)
                if (p == (0xFF000000u | colour)) letter = l;
            row += letter;
        }
        grid.push_back(row);
    }
    return grid;
}

TEST(HostLayOut, EachFitPlacesThePictureOnTheArea) {
    const Grid wide = {"ABCD", "EFGH"};
    // The sizes keep colours unmixed: only the stretch case scales, and it just repeats a row.
    // Fill of 4x2 on 2x2 takes the larger of 2/4 and 2/2, so the scale is 1 and one column goes
    // from each side, leaving BC over FG. Fit on 4x4 takes the smaller of 4/4 and 4/2, again 1,
    // leaving one bar row above and one below.
    struct Case {
        const char* what;
        Grid picture;
        HostFit fit;
        int cx, cy;
        Grid expected;
    } cases[] = {
        {"fill crops the sides of a wide picture", wide, HostFit::Fill, 2, 2, {"BC", "FG"}},
        {"fit leaves bars above and below", wide, HostFit::Fit, 4, 4, {"....", "ABCD", "EFGH", "...."}},
        {"center crops and pads at its own size", wide, HostFit::Center, 2, 4, {"..", "BC", "FG", ".."}},
        {"tile repeats from the top-left corner", wide, HostFit::Tile, 6, 3, {"ABCDAB", "EFGHEF", "ABCDAB"}},
        {"stretch loses the proportions", {"AB"}, HostFit::Stretch, 2, 3, {"AB", "AB", "AB"}},
        {"fill of a tall picture crops top and bottom", {"A", "B", "C", "D"}, HostFit::Fill, 1, 2, {"B", "C"}},
    };
    pm::test::TempDir dir;
    for (Kind kind : {Kind::Png, Kind::Bitmap}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == Kind::Png ? " (PNG)" : " (bitmap)"));
            HostPicture picture;
            std::string error;
            ASSERT_TRUE(picture.Open(WritePicture(dir.Root(), c.picture, kind), &error)) << error;
            ASSERT_TRUE(picture.Decode(&error)) << error;
            // Confirms that the two kinds really take different paths, so the same expected grids
            // check both the whole and the row-by-row reading.
            EXPECT_EQ(picture.ByRows(), kind == Kind::Bitmap);
            pm::gpi::Surface laid;
            ASSERT_TRUE(pm::wp::host::LayOut(picture, c.fit, c.cx, c.cy, kBackground, &laid, &error)) << error;
            EXPECT_EQ(AsGrid(laid), c.expected);
        }
    }
}

TEST(HostLayOut, AlphaIsLaidOverTheBackground) {
    pm::test::TempDir dir;
    pm::gpi::Surface s(2, 1);
    s.Row(0)[0] = 0x80FF0000u;  // half red
    s.Row(0)[1] = 0x000000FFu;  // clear
    const fs::path file = dir.Root() / "alpha.png";
    std::string error;
    ASSERT_TRUE(pm::display::WritePng(s, file.string(), &error)) << error;
    HostPicture picture;
    ASSERT_TRUE(picture.Open(file, &error) && picture.Decode(&error)) << error;
    pm::gpi::Surface laid;
    // The area is exactly the picture's size, so each pel lands on its own place and only the
    // blending is tested.
    ASSERT_TRUE(pm::wp::host::LayOut(picture, HostFit::Center, 2, 1, 0xFFFFFF, &laid, &error)) << error;
    // Alpha 0x80 is 128 of 255: red stays 255, while green and blue keep 127/255 of the white,
    // which is 0x7F. The result is opaque.
    EXPECT_EQ(laid.At(0, 0), 0xFFFF7F7Fu);
    EXPECT_EQ(laid.At(1, 0), 0xFFFFFFFFu);
}

TEST(HostLayOut, DamagedAndMissingPicturesAreRefusedWithTheirName) {
    pm::test::TempDir dir;
    const fs::path cut = dir.Root() / "cut.png";
    // Begins with the PNG signature but has no image data, so opening succeeds and the failure has
    // to come from decoding.
    pm::test::WriteFile(cut, "\x89PNG\r\n\x1a\n\0\0");
    const fs::path text = dir.Root() / "notes.txt";
    pm::test::WriteFile(text, "not a picture");
    // The opens field says which step must refuse the file: Open for a missing file or a
    // directory, Decode for contents that are no picture.
    const struct {
        fs::path file;
        bool opens;
        const char* told;
    } cases[] = {
        {dir.Root() / "missing.bmp", false, "No such file"},
        {dir.Root(), false, "not a picture file"},
        {cut, true, "is not a picture"},
        {text, true, "is not a picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        HostPicture picture;
        std::string error;
        const bool opened = picture.Open(c.file, &error);
        EXPECT_EQ(opened, c.opens) << error;
        if (opened) {
            EXPECT_FALSE(picture.Decode(&error));
        }
        // Whichever step failed has filled the same string, so one check serves both.
        EXPECT_NE(error.find(c.told), std::string::npos) << error;
        EXPECT_NE(error.find(c.file.filename().string()), std::string::npos) << error;
    }
}

TEST(HostLayOut, TheSettingNamesTheFit) {
    pm::test::Env env;
    // An empty setting means fill, and names match by exact case, so "Fill" is refused just as
    // "zoom" is; nullopt stands for a refusal.
    const struct {
        const char* setting;
        std::optional<HostFit> fit;
    } cases[] = {
        {"", HostFit::Fill},         {"fill", HostFit::Fill}, {"fit", HostFit::Fit},  {"stretch", HostFit::Stretch},
        {"center", HostFit::Center}, {"tile", HostFit::Tile}, {"zoom", std::nullopt}, {"Fill", std::nullopt},
    };
    for (const auto& c : cases) {
        env.Set("PM_HOST_FIT", c.setting);
        std::string why;
        EXPECT_EQ(pm::wp::host::ChosenHostFit(&why), c.fit) << c.setting;
        if (!c.fit) {
            EXPECT_NE(why.find("is none of fill, fit, stretch, center, tile"), std::string::npos) << why;
        }
    }
}

}  // namespace
