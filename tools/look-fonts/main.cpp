// look-fonts: renders the menu items of a real screen (the pop-up menu of
// warp4-folder-menu-v1.bmp) in each candidate face and compares them with
// the screen's own: the height of the capitals and of the x, how many ink
// pels have ink beside them (two-pel stems give nearly 1), how far the
// widths are off, how much of the screen's ink the face covers, and the
// metrics dialogs are laid out with.
//
//   look-fonts REFERENCE.bmp FACE PIXELS [FACE PIXELS...]
//
// PIXELS is the size for an outline face, 0 for a bitmap face (its one
// size). One line a face, in a Markdown table.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gpi/BitmapDecode.h"

namespace {

using Ink = std::set<std::pair<int, int>>;  // (column from the first ink, row up from the baseline)

struct Sample {
    const char* text;  // UTF-8
    int baseline;      // its row on the reference; the ink starts at column 252
};
const Sample kSamples[] = {
    {"Öffnen", 22},         {"Einstellungen", 38},    {"Hilfe", 54},
    {"Erstellen...", 78},   {"Verschieben...", 94},   {"Kopieren...", 110},
    {"Einfügen...", 126},   {"Löschen...", 158},      {"Aufnehmen", 182},
    {"Suchen...", 206},     {"Symbol fixieren", 230}, {"System", 254},
    {"Befehlszeilen", 270},
};

std::vector<char32_t> Decode(const char* s) {
    std::vector<char32_t> out;
    for (auto p = reinterpret_cast<const unsigned char*>(s); *p;) {
        char32_t c = *p++;
        if (c >= 0xC0) {
            const int extra = c >= 0xE0 ? 2 : 1;
            c &= extra == 2 ? 0x0F : 0x1F;
            for (int i = 0; i < extra && *p; ++i) c = (c << 6) | (*p++ & 0x3F);
        }
        out.push_back(c);
    }
    return out;
}

Ink FromFirstColumn(const Ink& ink) {
    Ink out;
    int first = 1 << 30;
    for (const auto& p : ink) first = std::min(first, p.first);
    for (const auto& p : ink) out.insert({p.first - first, p.second});
    return out;
}

int Width(const Ink& ink) {
    int w = 0;
    for (const auto& p : ink) w = std::max(w, p.first + 1);
    return w;
}

int Height(const Ink& ink, int columns = 1 << 30) {
    int top = -1;
    for (const auto& p : ink)
        if (p.first < columns) top = std::max(top, p.second);
    return top + 1;
}

// The height of the capitals: the E that begins "Einstellungen", its first
// five columns.
int Capitals(const Ink& einstellungen) { return Height(einstellungen, 5); }

// The ink of a string in the face, from 11 rows above the baseline to 2 below.
Ink Render(FT_Face face, const char* text) {
    Ink ink;
    int pen = 0;
    for (char32_t c : Decode(text)) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                const unsigned char* row = g->bitmap.buffer + r * unsigned(g->bitmap.pitch);
                const bool on =
                    g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0 : row[x] > 127;
                const int y = g->bitmap_top - 1 - int(r);
                if (on && y <= 11 && y >= -2) ink.insert({pen + g->bitmap_left + int(x), y});
            }
        pen += int((g->advance.x + 32) >> 6);
    }
    return FromFirstColumn(ink);
}

// The average width as the face gives it (an outline face's OS/2 table), else
// weighted by how often each letter and the space occur.
double AverageWidth(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->xAvgCharWidth > 0) return FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale) / 64.0;
    static const int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                     56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    double sum = 0, weights = 0;
    for (int i = 0; i < 27; ++i)
        if (FT_Load_Char(face, FT_ULong(i < 26 ? 'a' + i : ' '), FT_LOAD_DEFAULT) == 0) {
            sum += kWeights[i] * double((face->glyph->advance.x + 32) >> 6);
            weights += kWeights[i];
        }
    return weights > 0 ? sum / weights : 0;
}

int LineHeight(FT_Face face) {
    if (!FT_IS_SCALABLE(face)) return int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    auto scale = [&](long units) { return int((FT_MulFix(units, face->size->metrics.y_scale) + 32) >> 6); };
    return scale(face->ascender) + scale(-face->descender);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2) {
        std::fprintf(stderr, "usage: look-fonts REFERENCE.bmp FACE PIXELS [FACE PIXELS...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pm::gpi::Surface ref;
    std::string error;
    if (bytes.empty() || !pm::gpi::DecodeBitmap(bytes, &ref, &error)) {
        std::fprintf(stderr, "look-fonts: cannot read %s %s\n", argv[1], error.c_str());
        return 1;
    }
    auto black = [&](int x, int y) { return (ref.At(x, ref.height - 1 - y) & 0xFFFFFF) == 0; };
    std::vector<Ink> refInk;
    for (const Sample& s : kSamples) {
        Ink ink;
        for (int y = s.baseline - 11; y <= s.baseline + 2; ++y)
            for (int x = 250; x < 358; ++x)
                if (black(x, y)) ink.insert({x, s.baseline - y});
        refInk.push_back(FromFirstColumn(ink));
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return 1;
    std::printf("| face | pels per em | capitals | x | stems | width | ink shared | average width | line |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    auto row = [&](const char* name, FT_Face face) {
        long refWidth = 0, width = 0, refPels = 0, shared = 0, pels = 0, beside = 0;
        for (size_t i = 0; i < std::size(kSamples); ++i) {
            const Ink ink = Render(face, kSamples[i].text);
            refWidth += Width(refInk[i]);
            width += Width(ink);
            refPels += long(refInk[i].size());
            for (const auto& p : ink) {
                shared += long(refInk[i].count(p));
                beside += ink.count({p.first - 1, p.second}) || ink.count({p.first + 1, p.second});
                ++pels;
            }
        }
        std::printf(
            "| %s | %ld | %d | %d | %.2f | %+.1f%% | %.0f%% | %.2f | %d |\n", name,
            FT_IS_SCALABLE(face) ? long(face->size->metrics.y_ppem) : long(face->available_sizes[0].y_ppem >> 6),
            Capitals(Render(face, kSamples[1].text)), Height(Render(face, "x")),
            pels ? double(beside) / double(pels) : 0, 100.0 * double(width - refWidth) / double(refWidth),
            100.0 * double(shared) / double(refPels), AverageWidth(face), LineHeight(face));
    };
    // The reference itself, measured the same way.
    {
        long beside = 0, pels = 0;
        for (const Ink& ink : refInk)
            for (const auto& p : ink) {
                beside += ink.count({p.first - 1, p.second}) || ink.count({p.first + 1, p.second});
                ++pels;
            }
        std::printf("| the reference | | %d | | %.2f | | | | |\n", Capitals(refInk[1]), double(beside) / double(pels));
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        FT_Face face;
        if (FT_New_Face(library, argv[i], 0, &face) != 0) {
            std::fprintf(stderr, "look-fonts: cannot open %s\n", argv[i]);
            return 1;
        }
        if (FT_IS_SCALABLE(face))
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::atoi(argv[i + 1])));
        else
            FT_Select_Size(face, 0);
        std::string name = std::string(face->family_name) + " " + face->style_name;
        row(name.c_str(), face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return 0;
}
