// The system font: one outline font found through fontconfig (DejaVu Sans
// Condensed, else DejaVu Sans, unless the PM_FONT setting names another),
// set at 14 pels per em and drawn without anti-aliasing, which gives the
// metrics and the crisp look of PM's default dialog font.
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
