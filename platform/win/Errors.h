// The one place that records a thread's window manager error.
#pragma once

#include "pmwin.h"

namespace pm::win {

void SetError(USHORT error);
// Sets the whole value, severity included: for tests of programs that report
// values the window manager itself never sets.
void SetErrorId(ERRORID id);

}  // namespace pm::win
