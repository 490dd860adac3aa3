// A virtual keyboard on a wlroots compositor's seat (zwp_virtual_keyboard_v1)
// with the US layout, as the test's input tool and the key-to-screen bench
// use it: keys are sent as a keyboard of the seat sends them, each with the
// modifiers it leaves.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <string>

namespace pm::test {

// The manager's interface, to bind it from the registry.
extern const wl_interface kVirtualKeyboardManagerInterface;

class VirtualKeyboard {
public:
    ~VirtualKeyboard();
    // Makes the keyboard on seat and gives it the US keymap; false with a
    // message (no keymap: xkb-data is missing).
    bool Create(wl_proxy* manager, wl_seat* seat, std::string* error);
    // A Linux key code pressed or released, then the modifiers.
    void Send(uint32_t code, bool down);
    // The key (and whether Shift) that types c on this layout; false if none.
    bool Find(char c, uint32_t* code, bool* shift) const;

private:
    wl_proxy* proxy_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

// Milliseconds of the steady clock, the time a key event carries.
uint32_t EventTime();

}  // namespace pm::test
