// Raw input turned into the messages of the queues (Input.cpp).
#pragma once

#include "pmwin.h"

namespace pm::win {

// Translates the oldest raw input event into its messages, with the focus and
// the pointer's window as they are now; false when none is waiting. Input is
// taken one event at a time, when the messages before it have been handled:
// the keys typed after a click go to the window that the click focused.
bool TranslateNextInput();

}  // namespace pm::win
