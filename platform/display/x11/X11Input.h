// What the X11 window's key and mouse events mean to PM: the window manager's
// input events (display/Input.h). The window reads each key event's code,
// its unshifted keysym and the keysym its modifiers make of it, and this
// class applies the rules every host window shares: named keys are virtual
// keys (KeyTable.h), Ctrl or Alt with a key gives the key itself, other keys
// type what the locale's compose table makes of their keysyms (Compose.h:
// dead keys, the Compose key, else the keysym's character) in the system's
// code page (TypedText.h), and a key's release repeats the character its
// press typed. No X call, so it runs (and is tested) without an X server.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../Compose.h"
#include "../KeyTable.h"
#include "../Placement.h"
#include "display/Input.h"

namespace pm::display::x11 {

// The modifier bits of an X event's state, as the core protocol numbers them.
enum : unsigned {
    kShiftMask = 1u << 0,
    kControlMask = 1u << 2,
    kAltMask = 1u << 3,    // Mod1: Alt
    kAltGrMask = 1u << 7,  // Mod5: ISO_Level3_Shift (AltGr)
};

// One key event as the X server gives it.
struct KeyEvent {
    bool down = true;
    unsigned keycode = 0;  // the server's code (the Linux input code plus 8)
    uint32_t keysym = 0;   // the key's keysym, unshifted: what names it whatever is held
    unsigned state = 0;    // the modifiers held before the event
    uint32_t typed = 0;    // the keysym the state makes of the key (Shift, AltGr, the layout's group)
};

class X11Input {
public:
    // The PM screen is screenHeight pels high; X's y runs downwards from the
    // top, PM's upwards from the bottom. Until told otherwise the window
    // shows the screen at its own size.
    X11Input(int screenWidth, int screenHeight)
        : cy_(screenHeight), place_(PlaceScreen(screenWidth, screenHeight, screenWidth, screenHeight)) {}

    // Where the window shows the screen (its pixels).
    void SetPlacement(const Placement& place) { place_ = place; }

    // Appends the events of a key; false when it gives PM nothing.
    bool Key(const KeyEvent& key, std::vector<InputEvent>* out);
    // A pointer moved to (x, y) of the window, or a button (X's numbering)
    // pressed or released there; false when PM has no use for it.
    bool Motion(int x, int y, std::vector<InputEvent>* out);
    bool Button(unsigned button, bool down, int x, int y, std::vector<InputEvent>* out);

    // Every key counts as released and a dead key waiting for its letter is
    // forgotten (the window lost the keyboard).
    void ReleaseAll() {
        charOfKey_.clear();
        compose_.Reset();
    }
    // How many typed characters the code page lacked since the last call
    // (the user hears the alarm for them).
    size_t TakeRefused() { return std::exchange(refused_, 0); }

private:
    POINTL Pel(int x, int y) const;
    // Types text (UTF-8) as the key's: its first character comes with the
    // key's scan code and its release, the rest are typed at once.
    bool Type(const std::string& utf8, unsigned keycode, UCHAR scan, const KeyModifiers& mods,
              std::vector<InputEvent>* out);

    int cy_;
    Placement place_;
    Compose compose_;
    // The character each key pressed down gave, so its release says it too.
    std::map<unsigned, USHORT> charOfKey_;
    size_t refused_ = 0;
};

}  // namespace pm::display::x11
