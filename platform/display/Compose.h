// Dead keys and the Compose key, as the host windows type them: each key
// press that types text hands over its keysym (the state applied: Shift,
// AltGr, the layout), and the locale's compose table (libxkbcommon's, from
// LC_ALL, LC_CTYPE or LANG, with the user's own ~/.XCompose or XCOMPOSEFILE)
// says what it types: nothing while a sequence is under way or when it is
// cancelled, the sequence's text when it ends, else the keysym's own
// character. libxkbcommon.so.0 is loaded and the table read at the first key
// that types (about 17 million instructions, 1.5 ms), so a start, and a user
// who never types, pay nothing for it. No window-system call, so it runs
// (and is tested) without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct xkb_compose_state;

namespace pm::display {

class Compose {
public:
    Compose() = default;
    ~Compose();
    Compose(const Compose&) = delete;
    Compose& operator=(const Compose&) = delete;

    // The text (UTF-8) a key press with this keysym types; empty when it
    // types nothing (a dead key, a sequence cancelled, a keysym without a
    // character).
    std::string Feed(uint32_t keysym);
    // A named key (Space, Enter, Shift...) pressed while a sequence is under
    // way: if it ends or continues the sequence (a dead key then Space types
    // the accent itself) it is taken, and its text (empty while the sequence
    // goes on) is given; else the sequence is cancelled, except by a
    // modifier key, and the key is itself (nothing is given).
    std::optional<std::string> FeedNamed(uint32_t keysym);
    // Whether a sequence is under way (a dead key waits for its letter).
    bool Composing() const;
    // A sequence under way is forgotten (the window lost the keyboard).
    void Reset();
    // Whether the table was read (false before the first key, or without
    // libxkbcommon or a table for the locale).
    bool HasTable() const { return state_ != nullptr; }

private:
    void Load();

    bool tried_ = false;  // the table was looked for, found or not
    xkb_compose_state* state_ = nullptr;
};

// The character of a keysym without libxkbcommon: Latin-1 and the keysyms
// that name a Unicode character; 0 for the others.
uint32_t CharOfKeysym(uint32_t keysym);

}  // namespace pm::display
