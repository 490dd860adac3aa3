// The keys as PM knows them, named by their keysyms (X11's, which
// xkbcommon shares) and Linux input codes: one table for the X11 window and
// the Wayland window, so that both type the same. Pure lookups, no host
// library.
#pragma once

#include <cstdint>

#include "display/Input.h"
#include "os2def.h"

namespace pm::display {

// A key that is a virtual key in PM whatever the keyboard layout.
struct NamedKey {
    uint32_t keysym;  // the keysym, unshifted
    USHORT vk;
    USHORT chr;  // the character PM gives with it, 0 if none
};

const NamedKey* NamedKeyOfKeysym(uint32_t keysym);

// The PC scan code PM reports for a key (0 when it has none), from the Linux
// input code that Wayland's key events carry (X11's key codes less 8).
UCHAR ScanCodeOfEvdev(uint32_t code);

// Which modifiers are held as a key event happens.
struct KeyModifiers {
    bool shift = false, ctrl = false, alt = false;
};

// A key event for the window manager: the KC_* flags from what it carries.
InputEvent MakeKeyEvent(USHORT vk, USHORT chr, UCHAR scan, bool up, KeyModifiers mods);

}  // namespace pm::display
