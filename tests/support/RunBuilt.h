// Runs a program of the build as a user starts it, to its end: the program
// (the full or the stand-alone build, its launcher, a tool of the prefix)
// with a system prefix, a script and the headless display, in a working
// folder; hands back its exit status, what it printed and the files it
// wrote in the prefix. Every test that runs a built program as a process to
// its end comes here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pm::test {

struct RunSpec {
    // A program in the build folder by name, or a path ("/bin/sh").
    std::string program = "tamrind";
    std::vector<std::string> args = {};
    std::filesystem::path prefix = {};  // PM_PREFIX; the test's own when empty
    std::filesystem::path script = {};  // PM_SCRIPT; none when empty
    std::filesystem::path cwd = {};     // the working folder; the prefix when empty
    // The environment is the test's (none with fCleanEnvironment, as
    // `env -i` gives) with PM_DISPLAY=headless; each entry NAME=value is set
    // in it, and one without '=' takes that name out.
    std::vector<std::string> env = {};
    bool fCleanEnvironment = false;
    std::string input = {};  // its standard input; it reads an empty one when empty
    int seconds = 120;       // a run still going then is ended and counts as failed
};

struct RunOutcome {
    int status = -1;         // the exit code; -1 when it did not exit
    bool fTimedOut = false;  // it was ended for running past its time
    std::string out, err;    // its standard output and standard error
    std::string output;      // both, in the order they came
    // The files it created or changed in the prefix, relative to it, sorted.
    std::vector<std::filesystem::path> written;
    // Whether it wrote that file (relative to the prefix).
    bool Wrote(const std::filesystem::path& file) const;
};

RunOutcome RunBuilt(const RunSpec& spec);

// A program of the build folder by name.
std::filesystem::path BuiltProgram(const std::string& name);

}  // namespace pm::test
