/*
 * Starts a program with its three standard streams on pipes, gathers what it prints until it ends
 * or its time is up, and reports the files it left new or changed. The prefix is stamped before
 * the start and again after the end, and the two maps are compared. In between, one loop reads
 * both outputs, asks whether the program has ended and enforces the time limit. If the pipes or
 * the start fail, the outcome carries the reason as error text and keeps its status of -1.
 */
#include "support/RunBuilt.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace pm::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a file is at one moment: a file written again differs in one of these.
struct Stamp {
    // Size and time together, so a rewrite to the same length still shows by its time.
    uintmax_t cb = 0;
    fs::file_time_type time;
    bool operator==(const Stamp&) const = default;
};

// Keys are relative to root, so they compare directly with the paths a test names. An empty or
// absent root gives an empty map, so everything in a prefix that the program itself creates counts
// as written.
std::map<fs::path, Stamp> FilesIn(const fs::path& root) {
    std::map<fs::path, Stamp> files;
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ecFile;
        if (!it->is_regular_file(ecFile)) continue;
        files[fs::relative(it->path(), root, ecFile)] = Stamp{it->file_size(ecFile), it->last_write_time(ecFile)};
    }
    return files;
}

// The test's environment with the run's changes, in the order given.
std::vector<std::string> Environment(const RunSpec& spec) {
    std::vector<std::string> env;
    if (!spec.fCleanEnvironment)
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
    auto apply = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        // The '=' is part of the comparison, so setting PM_SCRIPT leaves a variable such as
        // PM_SCRIPT2 alone. Removing the old entry first keeps one entry per name.
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (entry.find('=') != std::string::npos) env.push_back(entry);
    };
    if (!spec.prefix.empty()) apply("PM_PREFIX=" + spec.prefix.string());
    // Without a script the bare name removes one inherited from the test's own environment. The
    // entries of spec.env come last and so win over the three set here.
    apply(spec.script.empty() ? "PM_SCRIPT" : "PM_SCRIPT=" + spec.script.string());
    apply("PM_DISPLAY=headless");
    for (const std::string& entry : spec.env) apply(entry);
    return env;
}

// Reads what a pipe holds now into both texts; false at its end.
bool Drain(int fd, std::string* one, std::string* both) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            one->append(buf, size_t(n));
            both->append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means empty for now, with a writer still there; end of file or another error
        // gives false. The descriptor must be non-blocking, or the read would wait here and hold
        // up the time limit.
        return n < 0 && errno == EAGAIN;
    }
}

}  // namespace

fs::path BuiltProgram(const std::string& name) { return fs::path(TAMRIND_BUILD_DIR) / name; }

bool RunOutcome::Wrote(const fs::path& file) const {
    return std::find(written.begin(), written.end(), file) != written.end();
}

RunOutcome RunBuilt(const RunSpec& spec) {
    RunOutcome outcome;
    const fs::path program =
        spec.program.find('/') == std::string::npos ? BuiltProgram(spec.program) : fs::path(spec.program);
    const std::map<fs::path, Stamp> before = FilesIn(spec.prefix);

    int in[2], out[2], err[2];
    // The child keeps only the copies made by dup2 below. Without O_CLOEXEC it would also inherit
    // the write end of its own input and never see that input end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        outcome.err = outcome.output = "RunBuilt: no pipes: " + std::string(std::strerror(errno));
        return outcome;
    }
    // The input is a few lines at most, within what a pipe holds: written
    // whole before the program starts, so a program that ends without
    // reading it breaks no pipe.
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    const bool fInput =
        spec.input.empty() || ::write(in[1], spec.input.data(), spec.input.size()) == ssize_t(spec.input.size());
    ::close(in[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    const fs::path cwd = spec.cwd.empty() ? spec.prefix : spec.cwd;
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> args = spec.args;
    // The program's path becomes argv[0], which is also what posix_spawn starts; it does not
    // search PATH.
    args.insert(args.begin(), program.string());
    std::vector<std::string> env = Environment(spec);
    // These point into the strings of args and env, so neither vector may change until the spawn
    // is done.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (!fInput)
        outcome.err = outcome.output = "RunBuilt: the input is larger than a pipe holds; the program got part of it\n";
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        outcome.err = outcome.output = "RunBuilt: cannot start " + program.string() + ": " + std::strerror(rc);
        return outcome;
    }

    // Reads both outputs until the program has ended; what it started and
    // left running may keep the pipes open, so its end, not theirs, ends it.
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    const auto deadline = Clock::now() + std::chrono::seconds(spec.seconds);
    auto killAt = Clock::time_point::max();
    int status = 0;
    // A descriptor set to -1 is skipped by poll. With both at -1, poll is just a 50 ms pause
    // between checks for the program's end.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    for (;;) {
        ::poll(fds, 2, 50);
        for (pollfd& p : fds)
            if (p.fd >= 0 && !Drain(p.fd, p.fd == out[0] ? &outcome.out : &outcome.err, &outcome.output)) p.fd = -1;
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        const auto now = Clock::now();
        // With seconds at 120, SIGTERM goes out at 120 s and SIGKILL some 10 s later. Setting
        // killAt back to its maximum keeps the kill from being repeated.
        if (!outcome.fTimedOut && now >= deadline) {
            // Ended as a user would end it; one that does not end on that is killed.
            outcome.fTimedOut = true;
            ::kill(pid, SIGTERM);
            killAt = now + std::chrono::seconds(10);
        } else if (now >= killAt) {
            ::kill(pid, SIGKILL);
            killAt = Clock::time_point::max();
        }
    }
    // Takes what was written between the last read and the program's end.
    for (pollfd& p : fds)
        if (p.fd >= 0) Drain(p.fd, p.fd == out[0] ? &outcome.out : &outcome.err, &outcome.output);
    ::close(out[0]);
    ::close(err[0]);
    if (outcome.fTimedOut)
        outcome.output += "\nRunBuilt: " + program.string() + " still ran after " + std::to_string(spec.seconds) +
                          " s and was ended\n";
    // A run that was timed out gives -1 even if it answered SIGTERM with exit code 0, and so does
    // one ended by a signal.
    outcome.status = WIFEXITED(status) && !outcome.fTimedOut ? WEXITSTATUS(status) : -1;

    // The map is ordered by path, which leaves the list sorted. A file the program deleted is not
    // reported.
    for (const auto& [file, stamp] : FilesIn(spec.prefix)) {
        const auto it = before.find(file);
        if (it == before.end() || !(it->second == stamp)) outcome.written.push_back(file);
    }
    return outcome;
}

}  // namespace pm::test
