// Text: strings at a point, text boxes, font metrics and WinDrawText.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gpi/Color.h"
#include "gpi/Font.h"
#include "PSData.h"
#include "Raster.h"
#include "pmgpi.h"
#include "pmwin.h"

using namespace pm::gpi;

namespace {

// The part of a target inside a screen rectangle.
PSTarget ClippedTo(const PSTarget& t, const RECTL& r) {
    // Only the list of visible parts is rebuilt; the origin and the other fields are copied, so
    // the same screen coordinates work on the clip and on the target.
    PSTarget c = t;
    c.visible.clear();
    ForEachVisiblePart(t, r, [&](const RECTL& part) { c.visible.push_back(part); });
    return c;
}

constexpr LONG kMnemonicDrop = 3;  // rows from the baseline down to a mnemonic's line

// A negative count means the text ends at its NUL, so pch must not be null then; a count of 0
// stays an empty text.
LONG LengthOf(LONG cch, PCSZ pch) { return cch < 0 ? LONG(std::strlen(pch)) : cch; }

// A line as WinDrawText lays it out: the characters shown, which of them is
// the mnemonic, and for each shown character the index of its source.
struct Line {
    std::string shown;
    // Runs parallel to shown, so whatever shortens one must shorten the other.
    std::vector<LONG> source;
    // An index into shown, not into the caller's text; -1 means there is none.
    LONG mnemonic = -1;
};

// With fMnemonic every tilde is dropped and the first one that has a character after it marks the
// mnemonic. "~File" gives shown "File", source 1 to 4 and mnemonic 0.
Line Shape(const char* pch, LONG cch, bool fMnemonic) {
    Line line;
    for (LONG i = 0; i < cch; ++i) {
        if (fMnemonic && pch[i] == '~') {
            if (i + 1 < cch && line.mnemonic < 0) line.mnemonic = LONG(line.shown.size());
            continue;
        }
        line.shown.push_back(pch[i]);
        line.source.push_back(i);
    }
    return line;
}

}  // namespace

PMAPI BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
    if (!LookupPS(hps) || !pfmMetrics || lMetricsLength < 0) return FALSE;
    FONTMETRICS fm = SystemFontMetrics();
    // A caller may ask for fewer bytes than the structure has and gets just its leading fields; a
    // length of 0 copies nothing and still succeeds.
    std::memcpy(pfmMetrics, &fm, std::min<size_t>(size_t(lMetricsLength), sizeof fm));
    return TRUE;
}

PMAPI LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCSZ pchString) {
    PresentationSpace* ps = LookupPS(hps);
    Pixel color;
    if (!ps || lCount < 0 || (lCount > 0 && !pchString) ||
        !ResolveColor(ps->color, ps->rgbMode, ColorRole::Foreground, &color))
        return GPI_ERROR;
    std::string_view text(pchString ? pchString : "", size_t(lCount));
    LONG advance =
        DrawText(ps->target, ps->pos.x + ps->target.origin.x, ps->pos.y + ps->target.origin.y, text, color, false);
    // Moving the current position by the drawn width lets the next string continue where this one
    // ended.
    ps->pos.x += advance;
    return GPI_OK;
}

PMAPI LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCSZ pchString) {
    if (!pptlPoint || !GpiMove(hps, pptlPoint)) return GPI_ERROR;
    return GpiCharString(hps, lCount, pchString);
}

PMAPI BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints) {
    if (!LookupPS(hps) || lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || lCount2 > TXTBOX_COUNT ||
        (lCount2 > 0 && !aptlPoints))
        return FALSE;
    FONTMETRICS fm = SystemFontMetrics();
    LONG w = TextWidth(std::string_view(pchString ? pchString : "", size_t(lCount1)));
    // Corners are relative to a start point of 0,0 on the baseline, hence the negated descender.
    // The last entry is where a following string would start.
    const POINTL box[TXTBOX_COUNT] = {
        {0, fm.lMaxAscender}, {0, -fm.lMaxDescender}, {w, fm.lMaxAscender}, {w, -fm.lMaxDescender}, {w, 0}};
    for (LONG i = 0; i < lCount2; ++i) aptlPoints[i] = box[i];
    return TRUE;
}

PMAPI LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                                ULONG flCmd) {
    PresentationSpace* ps = LookupPS(hps);
    if (!ps || !lpchText || !prcl) return 0;
    if (flCmd & DT_TEXTATTRS) {
        clrFore = ps->color;
        clrBack = ps->backColor;
    }
    Pixel fore, back;
    if (!ResolveColor(clrFore, ps->rgbMode, ColorRole::Foreground, &fore) ||
        !ResolveColor(clrBack, ps->rgbMode, ColorRole::Background, &back))
        return 0;
    LONG cch = LengthOf(cchText, lpchText);

    // One line: up to the first line end.
    LONG lineEnd = 0;
    while (lineEnd < cch && lpchText[lineEnd] != '\r' && lpchText[lineEnd] != '\n') ++lineEnd;
    // The line end counts as consumed, with CR LF taken as one: "ab\r\ncd" stops at 2 and returns
    // 4, the offset of the next line.
    LONG consumed = lineEnd;
    if (consumed < cch && lpchText[consumed] == '\r') ++consumed;
    if (consumed < cch && lpchText[consumed] == '\n') ++consumed;

    Line line = Shape(lpchText, lineEnd, (flCmd & DT_MNEMONIC) != 0);
    LONG width = prcl->xRight - prcl->xLeft;
    if ((flCmd & DT_WORDBREAK) && TextWidth(line.shown) > width) {
        // As many whole words as fit; a first word that does not fit is shown alone.
        size_t keep = 0;
        // Tests the prefix ending at each space and at the end of the text. If each character were
        // 8 pels wide and width 70, "one two three" would pass at 3 (24) and 7 (56) and stop at 13
        // (104), so keep is 7.
        for (size_t i = 0; i <= line.shown.size(); ++i) {
            bool boundary = i == line.shown.size() || line.shown[i] == ' ';
            if (!boundary || i == 0) continue;
            if (TextWidth(std::string_view(line.shown).substr(0, i)) > width) break;
            keep = i;
        }
        if (keep == 0) keep = std::min(line.shown.find(' '), line.shown.size());
        // Spaces at the break are skipped so that the next line does not begin with them.
        size_t next = keep;
        while (next < line.shown.size() && line.shown[next] == ' ') ++next;
        consumed = next < line.shown.size() ? line.source[next] : lineEnd;
        line.shown.resize(keep);
        line.source.resize(keep);
        // A mnemonic beyond the cut no longer has a letter in this line to be underlined.
        if (line.mnemonic >= LONG(keep)) line.mnemonic = -1;
    }

    FONTMETRICS fm = SystemFontMetrics();
    const LONG asc = fm.lMaxAscender, desc = fm.lMaxDescender;
    LONG tw = TextWidth(line.shown);
    LONG x = prcl->xLeft;
    if (flCmd & DT_CENTER)
        x = prcl->xLeft + (width - tw) / 2;
    else if (flCmd & DT_RIGHT)
        x = prcl->xRight - tw;
    // y grows upward. For DT_VCENTER with a height of 30, ascender 12 and descender 4, the
    // baseline is (30 - 16) / 2 + 4 = 11 above yBottom, leaving 7 rows free below and above the
    // text.
    LONG baseline;
    if (flCmd & DT_BOTTOM)
        baseline = prcl->yBottom + desc;
    else if (flCmd & DT_VCENTER)
        baseline = prcl->yBottom + (prcl->yTop - prcl->yBottom - (asc + desc)) / 2 + desc;
    else
        baseline = prcl->yTop - asc - ((flCmd & DT_EXTERNALLEADING) ? fm.lExternalLeading : 0);

    // A query replaces the caller's rectangle with the text's extent and leaves before anything is
    // drawn.
    if (flCmd & DT_QUERYEXTENT) {
        *prcl = RECTL{x, baseline - desc, x + tw, baseline + asc};
        return consumed;
    }

    const POINTL o = ps->target.origin;
    RECTL screenRect{prcl->xLeft + o.x, prcl->yBottom + o.y, prcl->xRight + o.x, prcl->yTop + o.y};
    PSTarget clip = ClippedTo(ps->target, screenRect);
    // The fill must come before the text, which it would otherwise cover.
    if (flCmd & DT_ERASERECT) FillRect(clip, screenRect, back);
    bool halftone = (flCmd & DT_HALFTONE) != 0;
    DrawText(clip, x + o.x, baseline + o.y, line.shown, fore, halftone);

    // Takes x in the space's coordinates and adds the origin itself; rows go upward from yOffset.
    // Halftone keeps just the pels whose x + y is even, a checkerboard.
    auto underline = [&](LONG x0, LONG x1, LONG yOffset, LONG thickness) {
        LONG y0 = baseline + o.y + yOffset;
        for (LONG yy = y0; yy < y0 + thickness; ++yy)
            for (LONG xx = x0 + o.x; xx < x1 + o.x; ++xx)
                if (!halftone || !((xx + yy) & 1)) PutPel(clip, xx, yy, fore);
    };
    // The underscore's top row stays at its position and extra thickness grows downward: position
    // 2 with size 2 starts at -3 and fills rows -3 and -2.
    const LONG under = -fm.lUnderscorePosition - fm.lUnderscoreSize + 1;
    if (flCmd & DT_UNDERSCORE) underline(x, x + tw, under, fm.lUnderscoreSize);
    if (flCmd & DT_STRIKEOUT) underline(x, x + tw, fm.lStrikeoutPosition, fm.lStrikeoutSize);
    if (line.mnemonic >= 0) {
        // The mnemonic's line leaves two blank rows under the baseline, clear
        // of the letter, whatever the face's own underscore.
        std::string_view shown(line.shown);
        // Measured on the shown text, since dropped tildes take no width.
        LONG mx = x + TextWidth(shown.substr(0, size_t(line.mnemonic)));
        underline(mx, mx + TextWidth(shown.substr(size_t(line.mnemonic), 1)), -kMnemonicDrop, 1);
    }
    return consumed;
}
