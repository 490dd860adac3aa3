// The system font: a cell found through fontconfig (DejaVu Sans Condensed,
// else DejaVu Sans, at 14 pels per em: 6 pels of average width, lines 16
// apart), in which dialog units count and lines are laid out, and a bold
// bitmap face (Helvetica Bold) that every text is drawn in, without
// anti-aliasing; the PM_FONT setting names one family for both instead.
#pragma once

#include <string>
#include <string_view>

#include "os2def.h"
#include "gpi/PresentationSpace.h"
#include "pmgpi.h"

namespace pm::gpi {

// The metrics every presentation space reports (test overrides applied).
FONTMETRICS SystemFontMetrics();

// Average character width and line height of the system font's cell, for
// turning dialog units into pels.
SIZEL DefaultFontCharSize();

// Test hook: makes every space report these two metrics (and dialog units
// follow them) until cleared with 0, 0. Glyph shapes stay as they are.
void OverrideFontMetrics(LONG lAveCharWidth, LONG lMaxBaselineExt);

// Test hook: the file of the bold face, before the font is first used (in a
// process of its own, since the font is loaded once).
void SetTextFaceForTesting(const std::string& path);

// Another library of the process uses fontconfig too (a window frame's
// plugin): the font lookup leaves fontconfig running instead of finishing it,
// which would pull its caches from under that library.
void ShareFontconfig();

// Width in pels of a string of the process code page.
LONG TextWidth(std::string_view text);

// Draws text with its baseline starting at the screen point (x, y); returns
// the advance. Halftoned text has every other pel left out, as PM draws
// disabled text.
LONG DrawText(const PSTarget& target, LONG x, LONG y, std::string_view text, Pixel color, bool halftone);

}  // namespace pm::gpi
