// The handle table that maps HWND values to windows, and the two roots.
//
// A window handle is (generation << 16) | slot. Slots are reused; the
// generation changes each time, so a handle kept after its window died no
// longer matches and every call that takes it fails with PMERR_INVALID_HWND.
#pragma once

#include "pmwin.h"

namespace pm::win {

struct Window;

// Resolves a handle, including HWND_DESKTOP and HWND_OBJECT; nullptr when
// stale or bad. Sets no error.
Window* Find(HWND hwnd);
// As Find, but sets PMERR_INVALID_HWND on failure.
Window* Check(HWND hwnd);
HWND AllocHandle(Window* w);
void FreeHandle(HWND hwnd);  // caller holds g_lock
Window* Desktop();
Window* ObjectWindow();
void SetDesktop(Window* desktop, Window* object);

}  // namespace pm::win
