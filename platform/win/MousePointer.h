// The mouse pointer's position on the screen, as the last mouse event left it.
#pragma once

#include "pmwin.h"

namespace pm::win {

POINTL PointerPos();
void SetPointerPos(POINTL ptl);  // input translation, on each mouse event

}  // namespace pm::win
