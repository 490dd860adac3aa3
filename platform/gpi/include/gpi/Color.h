// Colours: PM's default logical colour table (CLR_*), the system colours
// (SYSCLR_*), and how a presentation space turns a colour value into a pel.
#pragma once

#include "os2def.h"
#include "gpi/Surface.h"

namespace pm::gpi {

// What a CLR_DEFAULT stands for depends on where it is used.
enum class ColorRole { Foreground, Background };

// The pel of a colour index (CLR_*, SYSCLR_*, 0..15) or, when rgbMode is
// set, of a 0x00RRGGBB value. False for a value that is neither.
bool ResolveColor(LONG lColor, bool rgbMode, ColorRole role, Pixel* out);

// The RGB value (0x00RRGGBB) of a pel.
inline LONG RgbOf(Pixel p) { return LONG(p & 0x00FFFFFFu); }
inline Pixel PixelOfRgb(ULONG rgb) { return 0xFF000000u | (rgb & 0x00FFFFFFu); }

}  // namespace pm::gpi
