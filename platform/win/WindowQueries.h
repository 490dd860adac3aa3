// What the frame, the dialogs and the accelerator tables ask of the window
// manager, by handle: they build on the public calls and these few answers,
// and see no window or queue record.
#pragma once

#include "pmwin.h"

namespace pm::win {

// A live window (HWND_DESKTOP and HWND_OBJECT included); sets no error.
bool IsWindowHandle(HWND hwnd);
// As IsWindowHandle, but sets PMERR_INVALID_HWND when it is not.
bool CheckWindowHandle(HWND hwnd);
// A live window of the frame class.
bool IsFrameHandle(HWND hwnd);
// A live child of the desktop.
bool IsTopLevelHandle(HWND hwnd);
// Among the object window's children of a class, the one put beneath the
// others last that is not being destroyed, or 0.
HWND NewestObjectChild(const char* className);
// The calling thread's message queue, or 0 when it has none.
HMQ CallerQueueHandle();

}  // namespace pm::win
