// A Wayland compositor of the test's own: sway in headless mode with the
// software renderer and no input devices, on a runtime folder of its own
// (so that any number of them run side by side). sway refuses to run as
// root, so it runs as the unprivileged user 65534 (the test process, root or
// not, reaches its sockets), and it ends with the test process. Its outputs
// (one unless asked for more: HEADLESS-1, HEADLESS-2, ...) are cx x cy
// pixels at a whole scale, and every window floats at the
// output's top-left corner without a border, so the window's pixels are the
// output's. grim reads them back.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "gpi/Surface.h"

namespace pm::test {

// Processes, other than this one, whose environment names dir as their
// XDG_RUNTIME_DIR and that have not ended (zombies have): the compositor on
// it, what it started and its clients.
std::vector<pid_t> ProcessesOn(const std::string& dir);

class PrivateSway {
public:
    // extraConfig: more lines of sway's configuration (a background, say).
    PrivateSway(int cx, int cy, int scale = 1, const std::string& extraConfig = "", int outputs = 1);
    ~PrivateSway();
    PrivateSway(const PrivateSway&) = delete;
    PrivateSway& operator=(const PrivateSway&) = delete;

    // Ends the compositor, as a session that ends does, and waits until
    // every process that used its runtime folder (swaybg, its clients) has
    // ended too; those still there after a while are killed and named on
    // standard error. The pids it had to kill.
    std::vector<pid_t> Stop();

    // The tool that is not installed, as a reason to skip; empty when all
    // are.
    const std::string& Missing() const { return missing_; }
    // Whether the compositor runs with its output sized; when not, Failure()
    // tells why, with its log.
    bool Running() const { return pid_ > 0 && !socket_.empty(); }
    std::string Failure() const;

    pid_t Pid() const { return pid_; }
    const std::string& RuntimeDir() const { return dir_; }
    // The Wayland display's name (wayland-N in RuntimeDir()).
    const std::string& Socket() const { return socket_; }
    // The IPC socket's path, for SWAYSOCK.
    const std::string& IpcSocket() const { return ipc_; }

    // A shell command with the compositor as its display.
    int Run(const std::string& command) const;
    // A sway command (swaymsg).
    int Sway(const std::string& command) const;
    // The output's pixels as the compositor shows them (grim, with its
    // options: -g for a part, -c with the pointer).
    bool Grab(gpi::Surface* out, std::string* error, const std::string& options = "") const;

private:
    void Start(int cx, int cy, int scale, const std::string& extraConfig, int outputs);

    pid_t pid_ = -1;
    std::string dir_, socket_, ipc_, missing_, failure_;
};

}  // namespace pm::test
