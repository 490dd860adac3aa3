// Running the prefix's programs as Tamrind does: DosExecPgm with an OS/2
// argument block, or as a host process in an environment of the test's
// making with stderr captured. The host tools run as a script runs them,
// through support/RunBuilt.h.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bsedos.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "tools/ZipMaker.h"

namespace pm::test {

struct Outcome {
    APIRET rc = 0;  // of DosExecPgm
    RESULTCODES res{};
};

// Runs an OS/2 program with an argument string, as Tamrind runs its
// command processor.
inline Outcome RunOs2(const std::string& program, const std::string& arguments) {
    Outcome out;
    const std::string block = program + '\0' + arguments + '\0' + '\0';
    CHAR failName[260] = "";
    out.rc = DosExecPgm(failName, sizeof failName, EXEC_SYNC, block.c_str(), nullptr, &out.res, program.c_str());
    return out;
}

// Runs a host program with the arguments and environment; returns its exit
// status (or -1) and its stderr.
inline int RunHost(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::filesystem::path& errFile, std::string& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    const int rc = posix_spawn(&pid, a[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0 || waitpid(pid, &status, 0) < 0) return -1;
    err = ReadFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pm::test
