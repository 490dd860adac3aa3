// Groups of sibling controls, as the dialog manager and the radio buttons
// see them: a group runs from a window with WS_GROUP (or the first sibling)
// up to the next window with WS_GROUP, in sibling order.
#pragma once

#include <vector>

#include "pmwin.h"

namespace pm::win::controls {

// The windows of hwnd's group, in sibling order.
std::vector<HWND> GroupOf(HWND hwnd);
// Clears every other auto radio button of hwnd's group.
void ClearOtherAutoRadios(HWND hwnd);
// Zero-based index of the checked radio button among the radio buttons of
// hwnd's group, or -1 when none is checked.
int CheckedIndexInGroup(HWND hwnd);

}  // namespace pm::win::controls
