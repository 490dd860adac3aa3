// What a display hands up: the user's input, a request to close, and the
// chance to wait for host events while the message loop is idle. The window
// manager registers a sink (SetSink) before it opens the display; the display
// knows nothing of windows.
#pragma once

#include <cstdint>

#include "os2def.h"

namespace pm::display {

enum class InputKind { MouseMove, ButtonDown, ButtonUp, Key };

// Input in screen coordinates (PM's: origin bottom left, y up).
struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    POINTL ptl{0, 0};  // screen position of the pointer (mouse events)
    int button = 1;    // 1, 2 or 3 (button events)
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

// Where a display's input goes: the window manager.
class Sink {
public:
    virtual ~Sink() = default;
    // Queues an input event; safe from any thread.
    virtual void Input(const InputEvent& ev) = 0;
    // The user closed the host window: the program is asked to end.
    virtual void CloseRequested() = 0;
    // The user typed a character the system's code page lacks: it is not
    // typed, and the user hears the alarm.
    virtual void Refused() = 0;
    // The message loop's idle source, which a display with host events to
    // wait for replaces with its own (and calls in turn).
    virtual IdleSource* QueryIdleSource() = 0;
    virtual void SetIdleSource(IdleSource* source) = 0;
};

void SetSink(Sink* sink);
// The registered sink; the display must not be opened without one.
Sink& CurrentSink();

}  // namespace pm::display
