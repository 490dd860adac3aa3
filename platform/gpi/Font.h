// The system font: one outline font found through fontconfig (DejaVu Sans
// unless the PM_FONT setting names another), set at 10 points on a 96 dpi
// screen, which gives the proportions of PM's default system font.
#pragma once

#include <string_view>

#include "os2def.h"
#include "gpi/PresentationSpace.h"
#include "pmgpi.h"

namespace pm::gpi {

// The metrics every presentation space reports (test overrides applied).
FONTMETRICS SystemFontMetrics();

// Average character width and height (lMaxBaselineExt) of the system font,
// for turning dialog units into pels.
SIZEL DefaultFontCharSize();

// Test hook: makes every space report these two metrics (and dialog units
// follow them) until cleared with 0, 0. Glyph shapes stay as they are.
void OverrideFontMetrics(LONG lAveCharWidth, LONG lMaxBaselineExt);

// Width in pels of a string of the process code page.
LONG TextWidth(std::string_view text);

// Draws text with its baseline starting at the screen point (x, y); returns
// the advance. Halftoned text has every other pel left out, as PM draws
// disabled text.
LONG DrawText(const PSTarget& target, LONG x, LONG y, std::string_view text, Pixel color, bool halftone);

}  // namespace pm::gpi
