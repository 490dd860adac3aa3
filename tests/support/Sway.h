// A Wayland compositor of the test's own: sway in headless mode with the
// software renderer, on a runtime folder of its own. sway refuses to run as
// root, so it runs as the unprivileged user 65534 (the test process, root or
// not, reaches its socket); its one output is cx x cy pixels at a whole
// scale, and every window floats at the output's top-left corner without a
// border, so the window's pixels are the output's. grim reads them back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gpi/BitmapDecode.h"
#include "gpi/Surface.h"
#include "wp/host/HostTools.h"

extern char** environ;

namespace pm::test {

class PrivateSway {
public:
    PrivateSway(int cx, int cy, int scale = 1) {
        for (const char* tool : {"sway", "swaymsg", "grim", "setpriv"})
            if (!pm::wp::host::OnPath(tool)) {
                missing_ = std::string(tool) + " is not installed (tools/setup.sh installs it)";
                return;
            }
        char pattern[] = "/tmp/pmsway-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        dir_ = pattern;
        if (::chown(dir_.c_str(), 65534, 65534) != 0 && ::geteuid() == 0) return;
        std::ofstream(dir_ + "/config") << "default_floating_border none\ndefault_border none\n"
                                        << "for_window [app_id=\".*\"] floating enable, move position 0 0\n";
        const std::string runtime = "XDG_RUNTIME_DIR=" + dir_, home = "HOME=" + dir_;
        std::vector<std::string> args = {"env",
                                         "-i",
                                         runtime,
                                         home,
                                         "PATH=/usr/bin:/bin",
                                         "WLR_BACKENDS=headless",
                                         "WLR_RENDERER=pixman",
                                         "WLR_LIBINPUT_NO_DEVICES=1",
                                         "sway",
                                         "-c",
                                         dir_ + "/config"};
        if (::geteuid() == 0)
            args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = dir_ + "/sway.log";
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0644);
        if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Ready once its socket is there (it makes it before it takes clients
        // in, and the first client's connection waits for it).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && socket_.empty() && std::chrono::steady_clock::now() < deadline) {
            for (const auto& e : std::filesystem::directory_iterator(dir_))
                if (e.is_socket() && e.path().filename().string().rfind("wayland-", 0) == 0)
                    socket_ = e.path().filename().string();
            if (socket_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The output is made once sway runs; it is sized then.
        if (!socket_.empty())
            for (const auto& e : std::filesystem::directory_iterator(dir_))
                if (e.path().filename().string().rfind("sway-ipc.", 0) == 0) ipc_ = e.path().string();
        if (ipc_.empty() || Sway("output '*' resolution " + std::to_string(cx) + "x" + std::to_string(cy) + " scale " +
                                 std::to_string(scale)) != 0)
            socket_.clear();
    }
    ~PrivateSway() {
        Stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Ends the compositor, as a session that ends does.
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    PrivateSway(const PrivateSway&) = delete;
    PrivateSway& operator=(const PrivateSway&) = delete;

    // Why there is no compositor to test with; empty when it runs.
    std::string Missing() const {
        if (!missing_.empty()) return missing_;
        return socket_.empty() ? "sway did not start (see " + dir_ + "/sway.log)" : "";
    }
    const std::string& RuntimeDir() const { return dir_; }
    const std::string& Socket() const { return socket_; }

    // A shell command with the compositor as its display.
    int Run(const std::string& command) const {
        const std::string line = "XDG_RUNTIME_DIR=" + dir_ + " WAYLAND_DISPLAY=" + socket_ + " " + command;
        return std::system(line.c_str());
    }

    // A sway command (swaymsg).
    int Sway(const std::string& command) const {
        return Run("SWAYSOCK=" + ipc_ + " swaymsg -q \"" + command + "\" >/dev/null 2>&1");
    }

    // The output's pixels as the compositor shows them (grim, with its
    // options: -g for a part, -c with the pointer), bottom row first as the PM
    // screen is.
    bool Grab(gpi::Surface* out, std::string* error, const std::string& options = "") const {
        const std::string shot = dir_ + "/shot.png";
        if (Run("grim " + options + " " + shot + " 2>/dev/null") != 0) {
            *error = "grim failed";
            return false;
        }
        std::ifstream in(shot, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        gpi::Surface top;
        if (!gpi::DecodePicture(bytes, &top, error)) return false;
        *out = top;
        return true;
    }

private:
    pid_t pid_ = -1;
    std::string dir_, socket_, ipc_, missing_;
};

}  // namespace pm::test
