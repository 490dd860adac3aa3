// The Wayland window's keyboard: the compositor's keymap and modifier state
// (through xkbcommon, loaded as libxkbcommon.so.0) and its key events as the
// window manager's input events, by the rules of the X11 window: named keys
// are virtual keys (KeyTable.h), Ctrl or Alt with a key gives the key itself,
// other keys type the character the layout gives (dead keys and Compose by
// the locale's compose table, Compose.h) in the system's code page (TypedText.h), and a
// key's release repeats the character its press typed. No Wayland call, so it runs (and is
// tested) without a compositor.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../Compose.h"
#include "display/Input.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace pm::display::wayland {

class WaylandKeyboard {
public:
    WaylandKeyboard() = default;
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // Loads xkbcommon; false with a message.
    static bool Load(std::string* error);

    // The compositor's keymap (xkb's text format); false when it is not one.
    bool SetKeymap(const char* text, size_t length);
    bool HasKeymap() const { return state_ != nullptr; }
    // The modifier state, as wl_keyboard.modifiers gives it.
    void SetModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    // A key (its Linux input code) pressed or released; appends its events.
    void Key(uint32_t code, bool down, std::vector<InputEvent>* out);
    // Whether holding the key repeats it.
    bool Repeats(uint32_t code) const;
    // Every key counts as released (the window lost the keyboard).
    // A dead key waiting for its letter is forgotten too.
    void ReleaseAll() {
        charOfKey_.clear();
        compose_.Reset();
    }
    // How many typed characters the code page lacked since the last call.
    size_t TakeRefused() { return std::exchange(refused_, 0); }

private:
    InputEvent Make(USHORT vk, USHORT chr, UCHAR scan, bool up) const;
    // Types the first character of text (UTF-8) that the code page has, as the key's.
    void Type(const std::string& utf8, uint32_t code, UCHAR scan, std::vector<InputEvent>* out);

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    Compose compose_;  // dead keys and Compose, by the locale
    // The character each key pressed down gave, so its release says it too.
    std::map<uint32_t, USHORT> charOfKey_;
    size_t refused_ = 0;
};

}  // namespace pm::display::wayland
