// The words of an OS/2 argument string: blanks separate and double quotes
// group. A backslash is an ordinary character: it is the path separator.
// Used by DosExecPgm and by the prefix's command processor alike.
//
// Across the process boundary a program's arguments are host text (UTF-8):
// DosExecPgm and the command processor turn OS/2 arguments into it when they
// start a host process, and a program of the system turns its own back into
// the code page at load (see platform/startup/Os2Program.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pm::dos {

std::vector<std::string> SplitArguments(std::string_view s);

// Replaces argv[1] to argv[argc - 1] by their OS/2 forms (HostTextToOs2),
// kept for the life of the process; argv[0] stays the host's name of the
// program. Meant to run once, before main.
void ArgumentsToCodePage(int argc, char** argv);

}  // namespace pm::dos
