// Key names of the driver ("Enter", "Shift+F10", "Alt+O", "a") and the key
// events a user's keyboard would give for them.
#pragma once

#include <string>
#include <vector>

#include "win/Input.h"

namespace pm::driver {

// Presses and releases, modifiers around the key; false for an unknown name.
bool KeyEvents(const std::string& name, std::vector<win::InputEvent>* events, std::string* error);

// The presses and releases that type one character.
std::vector<win::InputEvent> CharEvents(unsigned char c);

}  // namespace pm::driver
