// Helpers of the host desktop and host lock tests: environment settings
// undone at the end of a test, a temporary folder, fake host tools that
// record how they were called, and private buses and X servers, so that no
// test touches the machine's own.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/Watchdog.h"
#include "platform/dos/TempPrefix.h"
#include "wp/host/HostTools.h"

extern char** environ;

namespace pm::test {

namespace fs = std::filesystem;

// Sets environment variables (nullopt unsets) for the life of the object.
class Env {
public:
    Env() = default;
    Env(const Env&) = delete;
    ~Env() {
        for (auto& [name, old] : saved_) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pmhost-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = fs::canonical(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// Executables on a PATH of the test's own. Each call of a fake tool writes
// one file under calls/, numbered in order, holding its name and arguments
// each ended by a zero byte; it exits with $FAKE_STATUS_<name> (0 when unset).
class FakeTools {
public:
    explicit FakeTools(const fs::path& dir) : bin_(dir / "bin"), calls_(dir / "calls") {
        fs::create_directories(bin_);
        fs::create_directories(calls_);
    }
    void Add(const std::string& name) {
        std::string var = "FAKE_STATUS_" + name;
        for (char& c : var)
            if (c == '-') c = '_';
        const fs::path file = bin_ / name;
        WriteFile(file,
                  "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                  "n=$(ls '" +
                      calls_.string() +
                      "' | wc -l)\n"
                      "f='" +
                      calls_.string() +
                      "'/$(printf %04d $n)\n"
                      "printf '%s\\0' \"$(basename \"$0\")\" \"$@\" > \"$f\"\n"
                      "exit ${" +
                      var + ":-0}\n");
        fs::permissions(file, fs::perms::owner_all);
    }
    const fs::path& Bin() const { return bin_; }
    std::vector<std::vector<std::string>> Calls() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(calls_)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<std::vector<std::string>> calls;
        for (const fs::path& f : files) {
            std::string text = ReadFile(f);
            std::vector<std::string> argv;
            for (size_t at = 0; at < text.size();) {
                size_t end = text.find('\0', at);
                argv.push_back(text.substr(at, end - at));
                at = end + 1;
            }
            calls.push_back(argv);
        }
        return calls;
    }
    void Forget() const {
        for (const auto& e : fs::directory_iterator(calls_)) fs::remove(e.path());
    }

private:
    fs::path bin_, calls_;
};

// A D-Bus daemon of the test's own (the session configuration), ended with
// the object. It inherits the environment, so services it starts (xfconfd)
// keep their files where the test points XDG_CONFIG_HOME.
class PrivateBus {
public:
    PrivateBus() {
        std::string out;
        if (pm::wp::host::RunTool({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"}, &out,
                                  nullptr) != 0)
            return;
        size_t nl = out.find('\n');
        if (nl == std::string::npos) return;
        address_ = out.substr(0, nl);
        pid_ = std::atoi(out.c_str() + nl + 1);
    }
    ~PrivateBus() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    bool Running() const { return pid_ > 0 && !address_.empty(); }
    const std::string& Address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

// Starts a program found on PATH with its standard error (and, when asked,
// its standard output) going nowhere; its pid, or -1.
inline pid_t SpawnQuietly(std::vector<std::string> args, bool quietOutput) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quietOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Xvfb on a free display; it tells the display's number once it accepts
// clients, so nothing waits for it by time. More arguments (an extension
// turned off: "-extension", "MIT-SHM") go after the usual ones.
class PrivateX {
public:
    explicit PrivateX(const char* screen = "64x48x24", const std::vector<std::string>& more = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                         screen, "-nolisten",  "tcp", "-noreset"};
        args.insert(args.end(), more.begin(), more.end());
        pid_ = SpawnQuietly(args, false);
        ::close(fds[1]);
        if (pid_ < 0) {
            pid_ = -1;
            ::close(fds[0]);
            return;
        }
        // -noreset: as in a real session, the root window's picture outlives
        // the connection that set it.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~PrivateX() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The user a real desktop runs as: sway refuses to run as root, so a test
// run as root starts it (support/Sway.h) and whatever talks to it as nobody.
inline bool AsRoot() { return ::geteuid() == 0; }
constexpr uid_t kNobody = 65534;

// Runs fn in a child process as the desktop's user; its exit status (0 when
// fn gave true), or -1 when it could not be run.
template <typename Fn>
int RunAsDesktopUser(Fn fn) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (AsRoot() && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(126);
        ::_exit(fn() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Hands a folder to the desktop's user, so that it can read and write there.
inline void GiveToDesktopUser(const fs::path& dir) {
    if (!AsRoot()) return;
    [[maybe_unused]] int rc = ::chown(dir.c_str(), kNobody, kNobody);
    for (const auto& e : fs::recursive_directory_iterator(dir)) rc = ::lchown(e.path().c_str(), kNobody, kNobody);
}

using Watchdog = Watchdog;

// Whether a program is installed (on the PATH the test started with).
inline bool Installed(const char* name) { return pm::wp::host::OnPath(name); }

}  // namespace pm::test
