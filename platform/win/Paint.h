// Invalid regions and the windows that wait to be painted.
#pragma once

#include "pmwin.h"

namespace pm::win {

struct Queue;
struct Window;

void InvalidateWindowRect(Window* w, const RECTL* rcl, bool includeChildren);
// Invalidates what lies under a screen rectangle (a window moved away).
void InvalidateScreenRect(const RECTL& rcl);
Window* FindPaintWindow(Queue* q, HWND hwndFilter);
void ForgetPaint(Window* w);

}  // namespace pm::win
