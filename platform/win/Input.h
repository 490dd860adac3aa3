// Input into the window manager, and the idle point of the message loop.
//
// The display (headless or a host window) turns what the user does into
// InputEvents in screen coordinates (PM's: origin bottom left, y up). The
// window manager hit-tests them, keeps the pointer position, focus and
// capture, and posts the PM messages (WM_BUTTON1DOWN, WM_CHAR, WM_CONTEXTMENU,
// ...) to the queue of the window concerned.
#pragma once

#include <cstdint>

#include "os2def.h"

namespace pm::win {

enum class InputKind { MouseMove, ButtonDown, ButtonUp, Key };

struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    POINTL ptl{0, 0};   // screen position of the pointer (mouse events)
    int button = 1;     // 1, 2 or 3 (button events)
    // Key events: PM's WM_CHAR fields. fs holds KC_* flags (KC_KEYUP for a
    // release), chr the character (0 if none), vk the VK_* code (0 if none).
    USHORT fs = 0;
    USHORT chr = 0;
    USHORT vk = 0;
    UCHAR scan = 0;
};

// The context-menu key of 104-key keyboards has neither a character nor a
// virtual key; a key event names it by this scan code. It raises
// WM_CONTEXTMENU on the focus window, as Shift+F10 does.
inline constexpr UCHAR kScanContextMenu = 0x5D;

// Queues an input event for the window manager; safe from any thread.
void PostInput(const InputEvent& ev);

// The message loop calls its idle source whenever the calling thread's queue
// has nothing to return (no posted message, no input, no paint, no due timer).
// msUntilTimer is the time until the next timer of this thread falls due, or
// -1 when it has none. The source may post input, messages, or advance the
// virtual clock; it returns true if it did anything, so the loop looks again.
// Returning false lets the loop wait (real clock) for the timer or for a
// wake-up from another thread.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    virtual bool OnIdle(int64_t msUntilTimer) = 0;
    // A message was posted or the loop was woken, from any thread (called
    // with the queues' lock held): a source that blocks in a wait of its own
    // ends that wait, so the loop looks at its queue.
    virtual void Wake() {}
};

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

// Visits the windows of the screen, top-level first in z-order from top to
// bottom, children after their parent; used by the driver to read the tree.
HWND FirstTopLevel();

}  // namespace pm::win
