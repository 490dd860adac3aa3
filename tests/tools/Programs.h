// Running the prefix's programs as Tamrind does: DosExecPgm with an OS/2
// argument block, or as a host process with stderr captured; and the host
// tools as a script runs them, with text on a pipe.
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

struct ToolRun {
    int status = -1;  // the exit status, or -1 when it did not exit
    std::string out, err;
};

// Runs a host program with the arguments, `input` written into a pipe on its
// standard input, stdout and stderr captured in files of `dir`.
inline ToolRun RunWithInput(const std::vector<std::string>& args, const std::string& input,
                            const std::filesystem::path& dir) {
    ToolRun run;
    // The input is a few lines, within what a pipe holds: written whole
    // before the program starts, so a program that ends without reading it
    // breaks no pipe.
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const bool written = ::write(fds[1], input.data(), input.size()) == ssize_t(input.size());
    ::close(fds[1]);
    if (!written) {
        ::close(fds[0]);
        return run;
    }
    const std::filesystem::path outFile = dir / "tool.out", errFile = dir / "tool.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, a[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    int status = -1;
    if (rc != 0 || waitpid(pid, &status, 0) < 0) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    return run;
}

}  // namespace pm::test
