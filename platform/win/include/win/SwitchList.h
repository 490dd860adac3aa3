// The switch list (the Window List's entries), kept by the platform.
#pragma once

#include <vector>

#include "pmwin.h"

namespace pm::win {

struct SwitchEntry {
    HSWITCH hsw;
    SWCNTRL control;
};

std::vector<SwitchEntry> SwitchEntries();

}  // namespace pm::win
