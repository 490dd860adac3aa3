// Message box layout helpers.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::win {

// The width of a piece of text, in whatever unit a wrap is measured in.
using TextWidthFn = std::function<long(std::string_view)>;

// Breaks a message box text into lines no wider than maxWidth at blanks,
// keeping its line feeds. A word wider than a line (a long path) is split
// after the last path separator that fits, else after the last character
// that fits.
std::vector<std::string> WrapMessageText(std::string_view text, long maxWidth, const TextWidthFn& width);
// The same with every character one unit wide: lines of at most `columns`.
std::vector<std::string> WrapMessageText(std::string_view text, size_t columns);

}  // namespace pm::win
