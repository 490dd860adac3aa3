// Message box layout helpers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm::win {

// Breaks a message box text into lines of at most `columns` characters at
// blanks (a word longer than a line is split), keeping its line feeds.
std::vector<std::string> WrapMessageText(std::string_view text, size_t columns);

}  // namespace pm::win
