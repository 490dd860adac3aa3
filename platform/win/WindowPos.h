// Moving, sizing and reordering windows.
#pragma once

#include "pmwin.h"

namespace pm::win {

struct Window;

bool SetPos(Window* w, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);

}  // namespace pm::win
