// How the window manager hands a window's drawing area to the graphics
// engine. The window manager works out where the window lies on the screen
// and which parts of it are visible; the presentation space draws only there.
#pragma once

#include <vector>

#include "os2def.h"
#include "gpi/Surface.h"

namespace pm::gpi {

struct PSTarget {
    Surface* surface = nullptr;  // usually the screen
    POINTL origin{0, 0};         // screen position of the window's (0, 0)
    std::vector<RECTL> visible;  // screen rectangles that may be drawn on (exclusive right/top)
    HWND hwnd = NULLHANDLE;      // the window the space draws for (0 for memory spaces)
};

// Creates a presentation space drawing into the target; its font is the
// system font, colours the defaults. Never returns 0 for a valid target.
HPS CreatePS(const PSTarget& target);
// Replaces the target of an existing space (the window moved, or the visible
// region changed) and keeps its attributes.
bool RetargetPS(HPS hps, const PSTarget& target);
bool DestroyPS(HPS hps);
// The window a space draws for, or 0.
HWND WindowOfPS(HPS hps);

}  // namespace pm::gpi
