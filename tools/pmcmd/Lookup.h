// Splitting a command line and finding its program, for the command processor.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pmcmd {

// Words of a command line: blanks separate, double quotes group (and are
// dropped), a backslash is an ordinary character.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The OS/2 PATH to search: the environment's when it is in OS/2 form (a ':'
// only after a drive letter), else (a host PATH, or none) the one of the
// system's CONFIG.SYS.
std::string OsPath(const char* environmentPath);

// The host file of the program a command names, or an empty path. osPath is
// the OS/2 PATH (folders separated by ';').
std::filesystem::path FindProgram(const std::string& command, std::string_view osPath);

}  // namespace pmcmd
