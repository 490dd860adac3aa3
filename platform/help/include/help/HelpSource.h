// The readable source of a help library, as kept in the repository.
//
//   # a comment (only at the start of a line)
//   .library Title of the whole library
//   .panel 400 name          id 1..65535; the name is optional
//   .title Title of the panel
//   Text of the panel. Lines of one paragraph are joined with a blank;
//   an empty line starts a new paragraph.
//   .link 410                a reference to panel 410, shown as its title
//
// A panel runs until the next .panel or the end of the source. Every panel
// needs a title; links must name panels of the same source.
#pragma once

#include <string>
#include <string_view>

#include "help/HelpLibrary.h"

namespace pm::help {

// Parses a source. false with "line N: what" in *error, *out untouched, when
// the source is wrong anywhere.
bool ParseHelpSource(std::string_view source, Library* out, std::string* error);

}  // namespace pm::help
