// The last Presentation Manager error of each thread, as WinGetLastError
// reports it: the severity in the high word, the PM error number in the low
// word. It lives in the base module so that every PM interface records its
// failures in the one slot: the window manager (win/Errors.cpp, which owns
// the severities of its own errors) and the profile calls (prf) alike.
#pragma once

#include "os2def.h"

namespace pm::dos {

void SetLastPMError(ERRORID id);
// The thread's last error, cleared by reading it.
ERRORID TakeLastPMError();

}  // namespace pm::dos
