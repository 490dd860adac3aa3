// How a button looks: push buttons as raised boxes (pressed when
// highlighted, a heavier border when default), check boxes as a square with
// a tick, radio buttons as a circle with a dot, the text beside or inside.
#pragma once

#include <string>

#include "pmgpi.h"
#include "pmwin.h"

namespace pm::win::controls {

struct ButtonLook {
    ULONG kind = BS_PUSHBUTTON;
    bool fDefault = false;
    bool fNoBorder = false;
    bool fHilite = false;
    bool fFocus = false;
    bool fEnabled = true;
    USHORT usCheck = 0;
};

void PaintButton(HPS hps, const RECTL& rcl, const ButtonLook& look, const std::string& text);

}  // namespace pm::win::controls
