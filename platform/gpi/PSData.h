// The state behind an HPS, for the graphics engine's own files.
#pragma once

#include "gpi/PresentationSpace.h"

namespace pm::gpi {

struct PresentationSpace {
    PSTarget target;
    LONG color;  // CLR_DEFAULT until set
    LONG backColor;
    LONG resetColor;   // what GpiErase fills with: a window's background
    POINTL pos{0, 0};  // current position, in the space's coordinates
    bool rgbMode = false;
};

// The space of a handle, or nullptr for a stale or foreign handle.
PresentationSpace* LookupPS(HPS hps);

}  // namespace pm::gpi
