// Text as a host window hands it over when the user types (UTF-8: a key of
// the layout, a dead key and the letter after it, a Compose sequence's
// text), turned into the characters of the system's code page.
#pragma once

#include <string>
#include <string_view>

namespace pm::display {

struct TypedText {
    std::string chars;    // the code page's characters, in the order typed
    size_t cRefused = 0;  // characters the code page lacks, and broken UTF-8
};

TypedText TypedTextToCodePage(std::string_view utf8);

}  // namespace pm::display
