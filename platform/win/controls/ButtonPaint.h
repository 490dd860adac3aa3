// How a button looks: push buttons as a sunken ring around a raised edge
// (sunken when highlighted, a black ring when default), check boxes as a
// bevelled square with a tick, radio buttons as a ringed disc with a dot, the
// text beside or inside.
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
