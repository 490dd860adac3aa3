// The platform's command processor, installed in the prefix as C:\OS2\CMD.EXE.
//
//   pmcmd /c COMMAND [ARGUMENTS...]
//   pmcmd /c "COMMAND LINE"
//
// It runs one program and ends with that program's exit code. The words
// after /c are the program and its arguments as the C runtime split them
// (blanks separate, double quotes group, a backslash is a plain character:
// the path separator); a single word holding blanks or quotes is a whole
// command line and is split by the same rules. Nothing in the line is
// expanded or interpreted: & | ; < > ` $ and % are plain characters, there
// is no shell behind it, so a file name can never start another command.
// Its words arrive in the code page (it is a program of the system) and go
// on to the program as host text, as DosExecPgm hands them.
//
// The program is the first word. A word with a drive or a folder names its
// file; a bare name is looked for in the current folder, then in each folder
// of the OS/2 PATH of the environment, without regard to letter case, as
// NAME.EXE and then as NAME (a host program placed in the prefix needs no
// extension). Run from a host shell, whose PATH is in host form, it
// searches the PATH of the system's CONFIG.SYS instead. Exit codes: the program's own; 1 when it is not found or
// cannot start (with a message on stderr).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos/PathMap.h"
#include "pmcmd/Lookup.h"

extern char** environ;

int main(int argc, char** argv) {
    int first = 1;
    if (first < argc && (std::strcmp(argv[first], "/c") == 0 || std::strcmp(argv[first], "/C") == 0))
        ++first;
    else {
        std::fprintf(stderr, "CMD: usage: %s /c COMMAND [ARGUMENTS...]\n", argc > 0 ? argv[0] : "pmcmd");
        return 1;
    }
    std::vector<std::string> words;
    if (argc - first == 1 && std::strpbrk(argv[first], " \t\"")) {
        words = pmcmd::SplitCommandLine(argv[first]);
    } else {
        for (int i = first; i < argc; ++i) words.emplace_back(argv[i]);
    }
    if (words.empty() || words[0].empty()) return 0;  // an empty line runs nothing

    const std::filesystem::path program = pmcmd::FindProgram(words[0], pmcmd::OsPath(std::getenv("PATH")));
    if (program.empty()) {
        std::fprintf(stderr, "CMD: %s: command not found\n", pm::dos::Os2NameToHost(words[0]).c_str());
        return 1;
    }
    // The words cross to the program as host text, as DosExecPgm hands them.
    std::vector<char*> args;
    std::string name = program.string();
    args.push_back(name.data());
    for (size_t i = 1; i < words.size(); ++i) {
        words[i] = pm::dos::Os2NameToHost(words[i]);
        args.push_back(words[i].data());
    }
    args.push_back(nullptr);
    // The program takes this process over: its exit code, or the signal that
    // ends it, is what the caller sees.
    std::fflush(nullptr);
    ::execve(name.c_str(), args.data(), environ);
    std::fprintf(stderr, "CMD: %s: cannot start: %s\n", pm::dos::Os2NameToHost(words[0]).c_str(), std::strerror(errno));
    return 1;
}
