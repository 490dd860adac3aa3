// Dialog units: a quarter of the dialog font's average character width
// across, an eighth of its height up.
#pragma once

#include "os2def.h"

namespace pm::win {

struct DialogFont {
    LONG cxChar = 0;  // average character width, pels
    LONG cyChar = 0;  // character height (maximum baseline extent), pels
};

// The metrics of the dialog font, read from a presentation space of the desktop.
DialogFont QueryDialogFont();

// Dialog units to pels, truncating toward zero as integer division does.
inline LONG DluToPelsX(LONG du, const DialogFont& f) { return du * f.cxChar / 4; }
inline LONG DluToPelsY(LONG du, const DialogFont& f) { return du * f.cyChar / 8; }

}  // namespace pm::win
