#include "gpi/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <mutex>
#include <string>
#include <vector>

#include "dos/CodePage.h"
#include "dos/HostFile.h"
#include "FontCache.h"
#include "Raster.h"

namespace pm::gpi {
namespace {

// Two faces make the system font. The cell, in which dialog units count and
// lines are laid out, is PM's default: 6 pels of average width, lines 16
// pels apart. DejaVu Sans Condensed at 14 pels per em has exactly those
// metrics (DejaVu Sans at the same size stands in when it is missing). The
// text is drawn in a bold face that has the proportions of the reference
// screens' (capitals 9 pels, x-height 7, stems two pels wide, an average
// width of 6 of its own): Helvetica Bold of the X bitmap fonts, 12 points at
// 75 dpi, each glyph as it was drawn pel for pel. Fontconfig refuses bitmap
// faces, so it is opened by its path; a character it lacks (box drawing,
// Greek) comes from the cell's face. docs/look.md shows how it was chosen.
// Every glyph is drawn without anti-aliasing, as a bitmap font is. PM_FONT
// names one family to use for both instead.
// The cell's package is a Depends of the installed program, the bold face's a
// Recommends (Debian lets no package depend on a package of X fonts).
constexpr char kSystemFamily[] = "DejaVu Sans Condensed";
constexpr char kFallbackFamily[] = "DejaVu Sans";
// Where the packages put those two families' regular faces. A face found
// there with its family's name is opened without fontconfig, whose reading
// of its whole configuration costs more than the rest of a first start;
// fontconfig finds the family anywhere else, and every family PM_FONT names.
constexpr char kSystemFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";  // fonts-dejavu-extra
constexpr char kFallbackFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";         // fonts-dejavu-core
constexpr char kTextFace[] = "/usr/share/fonts/X11/75dpi/helvB12.pcf.gz";                   // xfonts-75dpi
constexpr int kPixelSize = 14;
constexpr int kDpi = 96;

struct Glyph {
    bool loaded = false;
    int left = 0, top = 0;  // bitmap position relative to the pen (top is above the baseline)
    int width = 0, rows = 0;
    LONG advance = 0;
    std::vector<uint8_t> coverage;  // rows top first
};

struct SystemFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;      // the cell's face
    FT_Face textFace = nullptr;  // the face text is drawn in (the cell's own with PM_FONT)
    FONTMETRICS metrics{};
    SIZEL cell{0, 0};  // the cell's average width and line height
    std::array<Glyph, 256> glyphs;
};

std::once_flag g_once;
SystemFont* g_font = nullptr;
std::string g_textFacePath = kTextFace;
std::mutex g_glyphMutex;
std::mutex g_overrideMutex;
LONG g_overrideAve = 0, g_overrideExt = 0;
std::atomic<bool> g_fontconfigShared{false};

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
    // Only the file is kept; fontconfig is not needed after this, unless
    // another library uses it too.
    if (!g_fontconfigShared) FcFini();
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

// Rows above and below the baseline that the face's glyphs take: the
// design's ascender and descender for an outline face, the font's own
// ascent and descent for a bitmap face.
void FaceExtent(FT_Face face, LONG* asc, LONG* desc) {
    if (FT_IS_SCALABLE(face)) {
        // Rounded from the design units: FreeType's own size metrics round
        // both outwards, which makes lines a pel taller than PM's.
        *asc = Scale(face, face->ascender);
        *desc = Scale(face, -face->descender);
    } else {
        *asc = LONG(face->size->metrics.ascender >> 6);
        *desc = LONG(-face->size->metrics.descender >> 6);
    }
}

// The average character width: the face's own figure (an outline face's
// OS/2 table), else the average over the letters and the space weighted by
// how often each occurs in text, the figure's classic definition.
LONG AverageWidth(FT_Face face, const TT_OS2* os2) {
    if (os2 && os2->xAvgCharWidth > 0)
        return LONG((FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale) + 32) >> 6);
    // clang-format off
    static const int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4, 49, 56, 71,
                                     31, 10, 18, 3, 18, 2, 166};  // a to z, then the space, per thousand
    // clang-format on
    long sum = 0, weights = 0;
    for (int i = 0; i < 27; ++i) {
        if (FT_Load_Char(face, FT_ULong(i < 26 ? 'a' + i : ' '), FT_LOAD_DEFAULT) != 0) continue;
        sum += kWeights[i] * long((face->glyph->advance.x + 32) >> 6);
        weights += kWeights[i];
    }
    return weights ? LONG((sum + weights / 2) / weights) : 0;
}

// The metrics every presentation space reports: those of the text face, on
// the lines of the cell; the rows by which a cell's line is taller than the
// text face's are shared above and below it, so text stands in the middle of
// its line.
void FillMetrics(SystemFont* f) {
    FT_Face cellFace = f->face, face = f->textFace;
    FONTMETRICS& fm = f->metrics;
    std::memset(&fm, 0, sizeof fm);
    auto* cellOs2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(cellFace, FT_SFNT_OS2));
    LONG cellAsc = 0, cellDesc = 0, asc = 0, desc = 0;
    FaceExtent(cellFace, &cellAsc, &cellDesc);
    FaceExtent(face, &asc, &desc);
    f->cell = SIZEL{AverageWidth(cellFace, cellOs2), cellAsc + cellDesc};
    const LONG extra = std::max<LONG>(0, f->cell.cy - (asc + desc));
    asc += (extra + 1) / 2;
    desc += extra / 2;

    std::string family = face->family_name ? face->family_name : "Unknown";
    std::string facename = FaceName(face);
    std::snprintf(fm.szFamilyname, FACESIZE, "%s", family.c_str());
    std::snprintf(fm.szFacename, FACESIZE, "%s", facename.c_str());
    fm.usCodePage = USHORT(dos::kSystemCodePage);
    const FT_Size_Metrics& sm = face->size->metrics;
    fm.lEmHeight = FT_IS_SCALABLE(face) ? LONG(sm.y_ppem) : LONG(face->available_sizes[0].y_ppem >> 6);
    fm.lEmInc = FT_IS_SCALABLE(face) ? LONG(sm.x_ppem) : fm.lEmHeight;
    fm.lMaxAscender = asc;
    fm.lMaxDescender = desc;
    fm.lMaxBaselineExt = asc + desc;
    fm.lInternalLeading = std::max<LONG>(0, fm.lMaxBaselineExt - fm.lEmHeight);
    const LONG height = FT_IS_SCALABLE(face) ? LONG((sm.height + 32) >> 6) : 0;
    fm.lExternalLeading = height > fm.lMaxBaselineExt ? height - fm.lMaxBaselineExt : 0;
    fm.lMaxCharInc = LONG((sm.max_advance + 32) >> 6);
    fm.lLowerCaseAscent = GlyphTop(face, 'd', false);
    fm.lLowerCaseDescent = GlyphTop(face, 'p', true);
    fm.lXHeight = GlyphTop(face, 'x', false);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    fm.lAveCharWidth = AverageWidth(face, os2);
    if (os2 && os2->xAvgCharWidth > 0) {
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
        fm.usWeightClass = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 7 : 5;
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
    fm.sNominalPointSize = SHORT(fm.lEmHeight * 720 / kDpi);
    fm.sMinimumPointSize = 10;
    fm.sMaximumPointSize = 14400;
    fm.fsDefn = FT_IS_SCALABLE(face) ? 0x0001 : 0;  // FM_DEFN_OUTLINE
    fm.lMatch = 1;
}

// The cell's face at its size.
void UseFace(SystemFont* f, FT_Face face, const std::string& file) {
    if (FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) Fail("cannot set the size of " + file);
    f->face = face;
}

// Opens family's face from the file its package puts it in; true when that
// file holds a face of that name.
bool OpenPackagedFace(SystemFont* f, const char* family, const char* packagedFile) {
    FT_Face face = nullptr;
    if (FT_New_Face(f->library, packagedFile, 0, &face) != 0) return false;
    if (strcasecmp(FaceName(face).c_str(), family) != 0) {
        FT_Done_Face(face);
        return false;
    }
    UseFace(f, face, packagedFile);
    return true;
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
    UseFace(f, face, file);
    return true;
}

// Opens the face of a file that may be gzip-compressed, inflated once into
// memory that the face owns (zlib reads a plain file as it is); false when
// the file cannot be read whole or is not a font. FreeType can open a
// compressed file itself, but it inflates the file again from its start
// whenever it seeks back to a glyph, which cost more than the rest of a start.
bool NewInflatedFace(FT_Library library, const char* path, FT_Face* face) {
    gzFile in = gzopen(path, "rb");
    if (!in) return false;
    auto* bytes = new std::vector<FT_Byte>;
    constexpr unsigned kChunk = 64 * 1024;
    for (int n = 1; n > 0;) {
        const size_t at = bytes->size();
        bytes->resize(at + kChunk);
        n = gzread(in, bytes->data() + at, kChunk);
        bytes->resize(at + size_t(std::max(n, 0)));
    }
    // A damaged or cut short file ends the reads too, which zlib tells here.
    int code = Z_OK;
    gzerror(in, &code);
    gzclose(in);
    if (code != Z_OK || bytes->empty() ||
        FT_New_Memory_Face(library, bytes->data(), FT_Long(bytes->size()), 0, face) != 0) {
        delete bytes;
        return false;
    }
    (*face)->generic.data = bytes;
    (*face)->generic.finalizer = [](void* object) {
        auto* owner = static_cast<FT_Face>(object);
        delete static_cast<std::vector<FT_Byte>*>(owner->generic.data);
    };
    return true;
}

// The bold face text is drawn in, opened by its path; null when it cannot be
// used, and then the cell's face draws the text, as one line on stderr says.
FT_Face OpenTextFace(FT_Library library, FT_Face cellFace) {
    const std::string& path = g_textFacePath;
    auto fallBack = [&](const std::string& why) -> FT_Face {
        std::fprintf(stderr, "pm: system font: %s %s; text is drawn in %s\n", path.c_str(), why.c_str(),
                     FaceName(cellFace).c_str());
        return nullptr;
    };
    // Only a regular file is opened: a FIFO there would hold the start.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return fallBack("is missing (xfonts-75dpi)");
    } else if (!S_ISREG(st.st_mode)) {
        return fallBack("is " + dos::KindOfFile(st.st_mode));
    }
    FT_Face face = nullptr;
    if (!NewInflatedFace(library, path.c_str(), &face)) {
        const std::string cause = dos::TooManyOpenFiles();
        return fallBack(cause.empty() ? "cannot be read as a font" : "cannot be read: " + cause);
    }
    if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
        FT_Done_Face(face);
        return fallBack("is not a bitmap font of one size");
    }
    return face;
}

void Load() {
    auto* f = new SystemFont;
    if (FT_Init_FreeType(&f->library) != 0) Fail("FreeType does not start");
    const char* family = std::getenv("PM_FONT");
    if (family && *family)
        OpenFace(f, family, false);
    else if (!OpenPackagedFace(f, kSystemFamily, kSystemFace) && !OpenFace(f, kSystemFamily, true) &&
             !OpenPackagedFace(f, kFallbackFamily, kFallbackFace))
        OpenFace(f, kFallbackFamily, false);
    f->textFace = family && *family ? nullptr : OpenTextFace(f->library, f->face);
    if (!f->textFace) f->textFace = f->face;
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
    // Text is in the system's code page; the faces are indexed by Unicode. A
    // character the text face lacks is the cell's.
    const FT_ULong code = FT_ULong(dos::CodePageToUnicode(c));
    FT_Face face = FT_Get_Char_Index(f.textFace, code) ? f.textFace : f.face;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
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
    SIZEL cell = Font().cell;
    std::lock_guard lock(g_overrideMutex);
    if (g_overrideAve > 0) cell.cx = g_overrideAve;
    if (g_overrideExt > 0) cell.cy = g_overrideExt;
    return cell;
}

void OverrideFontMetrics(LONG lAveCharWidth, LONG lMaxBaselineExt) {
    std::lock_guard lock(g_overrideMutex);
    g_overrideAve = lAveCharWidth;
    g_overrideExt = lMaxBaselineExt;
}

void SetTextFaceForTesting(const std::string& path) { g_textFacePath = path; }

void ShareFontconfig() { g_fontconfigShared = true; }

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
