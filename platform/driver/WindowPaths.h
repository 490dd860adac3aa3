// Finding windows by the driver's paths: parts separated by '/', each an id
// (decimal or 0x hex), "text:T" (tildes and accelerator text left out) or
// "class:C"; the first part is matched anywhere on the screen, each further
// part among the descendants of the window before. Only visible windows count.
#pragma once

#include <string>

#include "win/WindowTree.h"

namespace pm::driver {

bool FindWindowBySpec(const std::string& spec, HWND* out, std::string* error);

// A window or item text as the user reads it: no '~', nothing after a tab.
std::string PlainText(const std::string& text);
bool SameText(const std::string& a, const std::string& b);

}  // namespace pm::driver
