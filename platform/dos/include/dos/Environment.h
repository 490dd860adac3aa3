// The OS/2 environment that programs on this system see. It is built from the
// boot drive's CONFIG.SYS: its SET NAME=VALUE lines are the variables (PATH
// and COMSPEC among them, in OS/2 form), and its LIBPATH= line is where
// modules are searched. Host variables never appear in it.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pm::dos {

// What CONFIG.SYS gives: its SET variables in order (a later SET of a name
// replaces the value in place) and its last LIBPATH.
struct ConfigSys {
    std::deque<std::pair<std::string, std::string>> vars;  // a deque keeps value pointers stable
    std::vector<std::string> libPath;
};

ConfigSys ParseConfigSys(std::string_view text);

// The variables in CONFIG.SYS order, names as written.
std::vector<std::pair<std::string, std::string>> EnvironmentVariables();

// The environment as OS/2 passes it: NAME=VALUE strings, each with its zero,
// and one more zero at the end.
std::string EnvironmentBlock();

// The value of a variable (the name compared exactly), or nullptr. The
// pointer stays valid until the prefix changes.
const char* ScanEnvironment(const std::string& name);

// The folders of LIBPATH, in OS/2 form, in order.
std::vector<std::string> LibPath();

}  // namespace pm::dos
