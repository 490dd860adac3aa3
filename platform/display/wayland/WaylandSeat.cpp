// The seat's pointer and keyboard over the window, as PM input: the pointer
// mapped to pels through the placement, the keys through xkbcommon, a held
// key repeated as the compositor says.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "WaylandState.h"
#include "display/Display.h"
#include "dos/HostSettings.h"

namespace pm::display::wayland {
namespace {

void Post(const InputEvent& in) {
    CurrentSink().Input(in);
    g.input = true;
}

// --- input ---------------------------------------------------------------

void PointerAt(wl_fixed_t x, wl_fixed_t y) {
    g.pointerX = wl_fixed_to_double(x);
    g.pointerY = wl_fixed_to_double(y);
}

// The pointer's place on the PM screen; the margins count as the nearest edge.
POINTL PointerPel() {
    const int col = g.place.ScreenColumn(int(g.pointerX * g.pixelsPerUnit));
    const int row = g.place.ScreenRow(int(g.pointerY * g.pixelsPerUnit));
    return POINTL{col, g.screenCy - 1 - row};
}

void PointerMoved() {
    InputEvent in;
    in.kind = InputKind::MouseMove;
    in.ptl = PointerPel();
    Post(in);
}

}  // namespace

// The program's pointer shape on the pointer over the window.
void ShowCursor() {
    if (!g.pointer || !g.pointerIn) return;
    std::string error;
    if (!g.cursor.Show(g.compositor, g.shm, g.pointer, g.pointerSerial, &error))
        dos::ReportOnce("pm: the Wayland window shows the compositor's pointer, not its own: " + error);
}

namespace {

// The pointer over the frame's own surfaces (a frame drawn by the client)
// is the frame's: only the window's surface gives PM input.
void PointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    g.pointerIn = surface == g.surface;
    if (!g.pointerIn) return;
    g.pointerSerial = serial;
    ShowCursor();
    PointerAt(x, y);
    PointerMoved();
}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { g.pointerIn = false; }
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (!g.pointerIn) return;
    PointerAt(x, y);
    PointerMoved();
}
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    if (!g.pointerIn) return;
    InputEvent in;
    // PM's button 2 is the right one, button 3 the middle one.
    switch (button) {
    case BTN_LEFT: in.button = 1; break;
    case BTN_RIGHT: in.button = 2; break;
    case BTN_MIDDLE: in.button = 3; break;
    default: return;
    }
    in.kind = state == WL_POINTER_BUTTON_STATE_PRESSED ? InputKind::ButtonDown : InputKind::ButtonUp;
    in.ptl = PointerPel();
    Post(in);
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
// The events of later versions than the seat's 4 are never sent.
const wl_pointer_listener kPointerListener = {PointerEnter, PointerLeave, PointerMotion, PointerButton, PointerAxis,
                                              nullptr,      nullptr,      nullptr,       nullptr,       nullptr};

void KeyboardKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            if (!g.keys.SetKeymap(static_cast<const char*>(text), size))
                std::fprintf(stderr, "pm: the compositor's keymap cannot be read; keys are ignored\n");
            munmap(text, size);
        }
    }
    close(fd);
}
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    g.keys.ReleaseAll();
    g.repeat.active = false;
}
void PressKey(uint32_t code, bool down) {
    std::vector<InputEvent> events;
    g.keys.Key(code, down, &events);
    for (const InputEvent& in : events) Post(in);
    if (g.keys.TakeRefused()) {
        CurrentSink().Refused();
        g.input = true;
    }
}
void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    PressKey(code, down);
    if (down && g.repeatRate > 0 && g.keys.Repeats(code)) {
        g.repeat = Repeat{code, true, Clock::now() + std::chrono::milliseconds(g.repeatDelay)};
    } else if (!down && g.repeat.code == code) {
        g.repeat.active = false;
    }
}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
    g.keys.SetModifiers(depressed, latched, locked, group);
}
void KeyboardRepeat(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    g.repeatRate = std::max(rate, 0);
    g.repeatDelay = std::max(delay, 0);
}
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

}  // namespace

// A held key repeats as the compositor says (wl_keyboard.repeat_info); the
// milliseconds until it next does, -1 when no key is held.
int RepeatDue() {
    if (!g.repeat.active) return -1;
    const auto now = Clock::now();
    if (now >= g.repeat.next) {
        PressKey(g.repeat.code, true);
        g.repeat.next = now + std::chrono::milliseconds(1000 / std::max(g.repeatRate, 1));
    }
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(g.repeat.next - now).count()) + 1;
}

namespace {

void SeatCapabilities(void*, wl_seat* seat, uint32_t caps) {
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !g.pointer) {
        g.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(g.pointer, &kPointerListener, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && g.pointer) {
        wl_pointer_destroy(g.pointer);
        g.pointer = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !g.keyboard) {
        g.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(g.keyboard, &kKeyboardListener, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && g.keyboard) {
        wl_keyboard_destroy(g.keyboard);
        g.keyboard = nullptr;
    }
}
void SeatName(void*, wl_seat*, const char*) {}

}  // namespace

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

}  // namespace pm::display::wayland
