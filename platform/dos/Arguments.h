// The words of an OS/2 argument string: blanks separate and double quotes
// group. A backslash is an ordinary character: it is the path separator.
// Used by DosExecPgm and by the prefix's command processor alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm::dos {

std::vector<std::string> SplitArguments(std::string_view s);

}  // namespace pm::dos
