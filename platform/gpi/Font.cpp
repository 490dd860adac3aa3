#include "gpi/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <string>
#include <vector>

#include "dos/CodePage.h"
#include "dos/HostFile.h"
#include "FontCache.h"
#include "Raster.h"

namespace pm::gpi {
namespace {

// The dialog font of PM's default look is a bitmap font with an average
// character width of 6 pels and a maximum baseline extent of 16. DejaVu Sans
// Condensed at 14 pels per em has exactly those metrics; it is drawn without
// anti-aliasing (hinted for one bit per pel), as a bitmap font is. When it is
// not installed, DejaVu Sans at the same size stands in for it.
// The family asked of fontconfig unless PM_FONT names another; the packages
// that provide it and its stand-in are dependencies of the installed program.
constexpr char kSystemFamily[] = "DejaVu Sans Condensed";
constexpr char kFallbackFamily[] = "DejaVu Sans";
constexpr int kPixelSize = 14;
constexpr int kDpi = 96;
constexpr int kDeciPoints = kPixelSize * 720 / kDpi;  // 10.5 points on a 96 dpi screen

struct Glyph {
    bool loaded = false;
    int left = 0, top = 0;  // bitmap position relative to the pen (top is above the baseline)
    int width = 0, rows = 0;
    LONG advance = 0;
    std::vector<uint8_t> coverage;  // rows top first
};

struct SystemFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FONTMETRICS metrics{};
    std::array<Glyph, 256> glyphs;
};

std::once_flag g_once;
SystemFont* g_font = nullptr;
std::mutex g_glyphMutex;
std::mutex g_overrideMutex;
LONG g_overrideAve = 0, g_overrideExt = 0;

[[noreturn]] void Fail(const std::string& what) {
    // A process out of file descriptors finds no font file either: that is named, not the font.
    if (const std::string cause = dos::TooManyOpenFiles(); !cause.empty())
        std::fprintf(stderr, "pm: system font: cannot be read: %s\n", cause.c_str());
    else
        std::fprintf(stderr, "pm: system font: %s\n", what.c_str());
    std::abort();
}

FontFile FindFontFile(const std::string& family) {
    if (!FcInit()) Fail("fontconfig does not start");
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) Fail("bad font name '" + family + "'");
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    FontFile file;
    if (match) {
        FcChar8* f = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f)
            file.path = reinterpret_cast<const char*>(f);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &file.index) != FcResultMatch) file.index = 0;
        FcPatternDestroy(match);
    }
    // Only the file is kept; fontconfig is not needed after this.
    FcFini();
    if (file.path.empty()) Fail("no font found for '" + family + "' (install fonts-dejavu-extra or fonts-dejavu-core)");
    return file;
}

LONG Scale(FT_Face face, long fontUnits) { return LONG((FT_MulFix(fontUnits, face->size->metrics.y_scale) + 32) >> 6); }

LONG GlyphTop(FT_Face face, char c, bool bottom) {
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT) != 0) return 0;
    FT_Glyph_Metrics& m = face->glyph->metrics;
    return LONG(bottom ? (m.height - m.horiBearingY + 32) >> 6 : (m.horiBearingY + 32) >> 6);
}

// The family with its style unless that is the plain one: a width such as
// "Condensed" is the face's style, not its family.
std::string FaceName(FT_Face face) {
    std::string name = face->family_name ? face->family_name : "Unknown";
    if (face->style_name && std::strcmp(face->style_name, "Book") != 0 && std::strcmp(face->style_name, "Regular") != 0)
        name += std::string(" ") + face->style_name;
    return name;
}

void FillMetrics(SystemFont* f) {
    FT_Face face = f->face;
    FONTMETRICS& fm = f->metrics;
    std::memset(&fm, 0, sizeof fm);
    std::string family = face->family_name ? face->family_name : "Unknown";
    std::string facename = FaceName(face);
    std::snprintf(fm.szFamilyname, FACESIZE, "%s", family.c_str());
    std::snprintf(fm.szFacename, FACESIZE, "%s", facename.c_str());
    fm.usCodePage = USHORT(dos::kSystemCodePage);
    const FT_Size_Metrics& sm = face->size->metrics;
    fm.lEmHeight = LONG(sm.y_ppem);
    fm.lEmInc = LONG(sm.x_ppem);
    // Rounded from the design units: FreeType's own size metrics round both
    // outwards, which makes lines a pel taller than PM's.
    fm.lMaxAscender = Scale(face, face->ascender);
    fm.lMaxDescender = Scale(face, -face->descender);
    fm.lMaxBaselineExt = fm.lMaxAscender + fm.lMaxDescender;
    fm.lInternalLeading = fm.lMaxBaselineExt - fm.lEmHeight;
    LONG height = LONG((sm.height + 32) >> 6);
    fm.lExternalLeading = height > fm.lMaxBaselineExt ? height - fm.lMaxBaselineExt : 0;
    fm.lMaxCharInc = LONG((sm.max_advance + 32) >> 6);
    fm.lLowerCaseAscent = GlyphTop(face, 'd', false);
    fm.lLowerCaseDescent = GlyphTop(face, 'p', true);
    fm.lXHeight = GlyphTop(face, 'x', false);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    if (os2 && os2->xAvgCharWidth > 0) {
        fm.lAveCharWidth = LONG((FT_MulFix(os2->xAvgCharWidth, sm.x_scale) + 32) >> 6);
        fm.usWeightClass = USHORT(os2->usWeightClass / 100 ? os2->usWeightClass / 100 : 5);
        fm.usWidthClass = os2->usWidthClass ? os2->usWidthClass : 5;
        fm.lSubscriptXSize = Scale(face, os2->ySubscriptXSize);
        fm.lSubscriptYSize = Scale(face, os2->ySubscriptYSize);
        fm.lSubscriptXOffset = Scale(face, os2->ySubscriptXOffset);
        fm.lSubscriptYOffset = Scale(face, os2->ySubscriptYOffset);
        fm.lSuperscriptXSize = Scale(face, os2->ySuperscriptXSize);
        fm.lSuperscriptYSize = Scale(face, os2->ySuperscriptYSize);
        fm.lSuperscriptXOffset = Scale(face, os2->ySuperscriptXOffset);
        fm.lSuperscriptYOffset = Scale(face, os2->ySuperscriptYOffset);
        fm.lStrikeoutSize = std::max<LONG>(1, Scale(face, os2->yStrikeoutSize));
        fm.lStrikeoutPosition = Scale(face, os2->yStrikeoutPosition);
        fm.sFamilyClass = os2->sFamilyClass;
        std::memcpy(fm.panose, os2->panose, sizeof os2->panose);
    } else {
        // No OS/2 table: the average of the lower-case letters and the space.
        LONG sum = 0;
        for (char c = 'a'; c <= 'z'; ++c)
            if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT) == 0) sum += LONG((face->glyph->advance.x + 32) >> 6);
        fm.lAveCharWidth = (sum + 13) / 26;
        fm.usWeightClass = 5;
        fm.usWidthClass = 5;
        fm.lStrikeoutSize = 1;
        fm.lStrikeoutPosition = fm.lXHeight / 2;
    }
    if (post) {
        fm.lUnderscoreSize = std::max<LONG>(1, Scale(face, post->underlineThickness));
        fm.lUnderscorePosition = std::max<LONG>(1, -Scale(face, post->underlinePosition));
    } else {
        fm.lUnderscoreSize = 1;
        fm.lUnderscorePosition = 1;
    }
    fm.sXDeviceRes = kDpi;
    fm.sYDeviceRes = kDpi;
    fm.sFirstChar = 32;
    fm.sLastChar = 255 - 32;  // counted from sFirstChar, as PM does
    fm.sDefaultChar = '?' - 32;
    fm.sBreakChar = ' ' - 32;
    fm.sNominalPointSize = kDeciPoints;
    fm.sMinimumPointSize = 10;
    fm.sMaximumPointSize = 14400;
    fm.fsDefn = 0x0001;  // FM_DEFN_OUTLINE
    fm.lMatch = 1;
}

// Opens the face that fontconfig finds for family; false when it finds only
// a substitute of another family (fontconfig always answers with something).
bool OpenFace(SystemFont* f, const char* family, bool fExact) {
    const FontFile found = CachedFontFile(family, &FindFontFile);
    const std::string& file = found.path;
    FT_Face face = nullptr;
    if (FT_New_Face(f->library, file.c_str(), found.index, &face) != 0) Fail("cannot open " + file);
    if (fExact && strcasecmp(FaceName(face).c_str(), family) != 0) {
        FT_Done_Face(face);
        return false;
    }
    if (FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) Fail("cannot set the size of " + file);
    f->face = face;
    return true;
}

void Load() {
    auto* f = new SystemFont;
    if (FT_Init_FreeType(&f->library) != 0) Fail("FreeType does not start");
    const char* family = std::getenv("PM_FONT");
    if (family && *family)
        OpenFace(f, family, false);
    else if (!OpenFace(f, kSystemFamily, true))
        OpenFace(f, kFallbackFamily, false);
    FillMetrics(f);
    g_font = f;
}

SystemFont& Font() {
    std::call_once(g_once, Load);
    return *g_font;
}

const Glyph& GlyphOf(unsigned char c) {
    SystemFont& f = Font();
    Glyph& g = f.glyphs[c];
    if (g.loaded) return g;
    g.loaded = true;
    // Text is in the system's code page; the face is indexed by Unicode.
    if (FT_Load_Char(f.face, FT_ULong(dos::CodePageToUnicode(c)), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return g;
    FT_GlyphSlot slot = f.face->glyph;
    g.advance = LONG((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(slot->bitmap.width);
    g.rows = int(slot->bitmap.rows);
    g.coverage.resize(size_t(g.width) * size_t(g.rows));
    for (int r = 0; r < g.rows; ++r) {
        const uint8_t* src = slot->bitmap.buffer + ptrdiff_t(r) * slot->bitmap.pitch;
        if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < g.width; ++x)
                g.coverage[size_t(r) * size_t(g.width) + size_t(x)] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            std::memcpy(&g.coverage[size_t(r) * size_t(g.width)], src, size_t(g.width));
        }
    }
    return g;
}

}  // namespace

FONTMETRICS SystemFontMetrics() {
    FONTMETRICS fm = Font().metrics;
    std::lock_guard lock(g_overrideMutex);
    if (g_overrideAve > 0) fm.lAveCharWidth = g_overrideAve;
    if (g_overrideExt > 0) {
        fm.lMaxBaselineExt = g_overrideExt;
        fm.lInternalLeading = std::max<LONG>(0, fm.lMaxBaselineExt - fm.lEmHeight);
    }
    return fm;
}

SIZEL DefaultFontCharSize() {
    FONTMETRICS fm = SystemFontMetrics();
    return SIZEL{fm.lAveCharWidth, fm.lMaxBaselineExt};
}

void OverrideFontMetrics(LONG lAveCharWidth, LONG lMaxBaselineExt) {
    std::lock_guard lock(g_overrideMutex);
    g_overrideAve = lAveCharWidth;
    g_overrideExt = lMaxBaselineExt;
}

LONG TextWidth(std::string_view text) {
    std::lock_guard lock(g_glyphMutex);
    LONG w = 0;
    for (char c : text) w += GlyphOf(static_cast<unsigned char>(c)).advance;
    return w;
}

LONG DrawText(const PSTarget& target, LONG x, LONG y, std::string_view text, Pixel color, bool halftone) {
    std::lock_guard lock(g_glyphMutex);
    LONG pen = x;
    for (char c : text) {
        const Glyph& g = GlyphOf(static_cast<unsigned char>(c));
        for (int r = 0; r < g.rows; ++r) {
            LONG py = y + g.top - 1 - r;  // row 0 of the glyph is its top
            for (int col = 0; col < g.width; ++col) {
                LONG px = pen + g.left + col;
                if (halftone && ((px + py) & 1)) continue;
                BlendPel(target, px, py, color, g.coverage[size_t(r) * size_t(g.width) + size_t(col)]);
            }
        }
        pen += g.advance;
    }
    return pen - x;
}

}  // namespace pm::gpi
