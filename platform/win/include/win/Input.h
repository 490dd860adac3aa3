// Input into the window manager, and the idle point of the message loop.
//
// The display (headless or a host window) turns what the user does into
// InputEvents in screen coordinates (PM's: origin bottom left, y up). The
// window manager hit-tests them, keeps the pointer position, focus and
// capture, and posts the PM messages (WM_BUTTON1DOWN, WM_CHAR, WM_CONTEXTMENU,
// ...) to the queue of the window concerned.
#pragma once

#include <cstdint>

#include "display/Input.h"
#include "os2def.h"

namespace pm::win {

// The input types are the display's, which hands them up.
using display::InputEvent;
using display::InputKind;
using display::kScanContextMenu;

// Queues an input event for the window manager; safe from any thread.
void PostInput(const InputEvent& ev);

// The message loop's idle source (display/Input.h).
using display::IdleSource;

void SetIdleSource(IdleSource* source);
IdleSource* QueryIdleSource();

// Wakes a thread blocked in WinGetMsg (signals, other threads).
void WakeMessageLoop();

// Work that a window handed to another thread and whose result comes back
// as a posted message (the desktop's picture decoding). While any is
// outstanding the automation driver runs no further step, so that a step
// still starts only once the program has finished reacting to the one
// before. Safe from any thread; Begin and End come in pairs.
void BeginHandedOffWork();
void EndHandedOffWork();
bool HandedOffWorkPending();
// One piece of such work, outstanding or not: Set(true) begins it and
// Set(false) ends it, each only when it changes. Not thread-safe itself:
// its owner sets it under its own lock.
class HandedOffWork {
public:
    void Set(bool pending) {
        if (pending == pending_) return;
        pending_ = pending;
        if (pending)
            BeginHandedOffWork();
        else
            EndHandedOffWork();
    }
    bool Pending() const { return pending_; }

private:
    bool pending_ = false;
};

// Visits the windows of the screen, top-level first in z-order from top to
// bottom, children after their parent; used by the driver to read the tree.
HWND FirstTopLevel();

}  // namespace pm::win
