// The input hooks a message passes before it is handed out (Hooks.cpp).
#pragma once

#include "pmwin.h"

namespace pm::win {

bool CallInputHooks(HAB hab, QMSG* qmsg, ULONG fs);

}  // namespace pm::win
