/*
 * Runs a headless sway in a temporary runtime folder of its own, so that tests can show windows on
 * it and take pictures of it. Starting writes a config, spawns sway, waits for its two sockets and
 * then sizes the output over one of them. Later commands go through a shell that gets the folder
 * and socket names as environment variables. The folder's name also serves to find clients: any
 * process with it in its environment belongs to this display, and stopping waits for those and
 * kills what remains.
 */
#include "support/Sway.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "gpi/BitmapDecode.h"
#include "wp/host/HostTools.h"

extern char** environ;

namespace pm::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// The same id as in the setpriv arguments below: mkdtemp makes a folder only its owner can enter,
// so sway must run as the user the folder is handed to.
constexpr uid_t kNobody = 65534;

// Empty when the process is already gone.
std::string CommandOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

// Finds processes by an exact XDG_RUNTIME_DIR entry in their environment, so clients are found
// whoever started them. A process whose environment cannot be read is passed over.
std::vector<pid_t> ProcessesOn(const std::string& dir) {
    const std::string entry = "XDG_RUNTIME_DIR=" + dir;
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::atoi(name.c_str());
        if (pid == ::getpid()) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command name stands in parentheses and may hold some itself, so the last one counts.
        // In "42 (my (x)) Z" it is at index 10 and the state at 12. A zombie has already ended and
        // is not counted.
        const size_t paren = line.rfind(')');
        if (paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z') continue;
        std::ifstream in(e.path() / "environ", std::ios::binary);
        std::string var;
        while (std::getline(in, var, '\0'))
            if (var == entry) {
                found.push_back(pid);
                break;
            }
    }
    return found;
}

// A missing tool is recorded apart from a failed start, and nothing is started or created then.
PrivateSway::PrivateSway(int cx, int cy, int scale, const std::string& extraConfig, int outputs) {
    for (const char* tool : {"sway", "swaymsg", "grim", "setpriv"})
        if (!pm::wp::host::OnPath(tool)) {
            missing_ = std::string(tool) + " is not installed (tools/setup.sh installs it)";
            return;
        }
    Start(cx, cy, scale, extraConfig, outputs);
}

// Each failure leaves its reason in failure_ and returns. The folder and the process are recorded
// in dir_ and pid_ as soon as they exist, so the destructor can clean up after a start that got
// only halfway.
void PrivateSway::Start(int cx, int cy, int scale, const std::string& extraConfig, int outputs) {
    char pattern[] = "/tmp/pmsway-XXXXXX";
    if (!::mkdtemp(pattern)) {
        failure_ = "no runtime folder: " + std::string(std::strerror(errno));
        return;
    }
    dir_ = pattern;
    if (::geteuid() == 0 && ::chown(dir_.c_str(), kNobody, kNobody) != 0) {
        failure_ = "the runtime folder could not be handed to nobody";
        return;
    }
    // No Xwayland: it would take a display number from those the machine's
    // X servers share.
    std::ofstream(dir_ + "/config") << "xwayland disable\n"
                                    << "default_floating_border none\ndefault_border none\n"
                                    << "for_window [app_id=\".*\"] floating enable, move position 0 0\n"
                                    << extraConfig;
    // With env -i sway sees just these variables. Programs it starts inherit XDG_RUNTIME_DIR, by
    // which ProcessesOn finds them.
    std::vector<std::string> args = {"env",
                                     "-i",
                                     "XDG_RUNTIME_DIR=" + dir_,
                                     "HOME=" + dir_,
                                     "PATH=/usr/bin:/bin",
                                     "WLR_BACKENDS=headless",
                                     "WLR_RENDERER=pixman",
                                     "WLR_LIBINPUT_NO_DEVICES=1",
                                     "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs),
                                     "sway",
                                     "-c",
                                     dir_ + "/config"};
    // setpriv also ties sway to this process: a test that is killed (its
    // time is up) takes its compositor with it.
    if (::geteuid() == 0) args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    // The line now reads setpriv, its options, env, sway. Each replaces itself with the next, so
    // pid_ is sway's own process id.
    args.insert(args.begin(), {"setpriv", "--pdeathsig=TERM"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = dir_ + "/sway.log";
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Failure() reads this log back.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0644);
    if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ < 0) {
        failure_ = "sway could not be started";
        return;
    }
    // Ready once both of its sockets are there (it makes them before it
    // takes clients in, and the first client's connection waits for it).
    std::string wayland, ipc;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (wayland.empty() || ipc.empty()) {
        // The process is reaped here, so pid_ is reset; otherwise Stop() would signal an id that
        // may by then belong to another process.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "sway ended as it started";
            return;
        }
        if (Clock::now() > deadline) {
            failure_ = "sway made no sockets in 20 s";
            return;
        }
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_, ec)) {
            const std::string name = e.path().filename().string();
            // A lock file named like wayland-1.lock lies beside the socket, hence the test for a
            // socket. The display is kept as a bare name, which clients look up in the runtime
            // folder, while the ipc socket needs its full path.
            if (e.is_socket() && name.rfind("wayland-", 0) == 0) wayland = name;
            if (name.rfind("sway-ipc.", 0) == 0) ipc = e.path().string();
        }
        if (wayland.empty() || ipc.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ipc_ = ipc;
    // The output is made once sway runs; it is sized then.
    socket_ = wayland;
    // For 1024, 768 and 2 this gives "output '*' resolution 1024x768 scale 2", which leaves
    // clients a logical area of 512x384.
    const std::string size =
        "output '*' resolution " + std::to_string(cx) + "x" + std::to_string(cy) + " scale " + std::to_string(scale);
    if (Sway(size) != 0) {
        socket_.clear();
        failure_ = "sway did not take: " + size;
    }
}

// Sway and its clients must be gone before their folder is removed. The error code keeps a failed
// removal from throwing out of the destructor.
PrivateSway::~PrivateSway() {
    Stop();
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

// Returns the processes that outlived the display by about two seconds and had to be killed; empty
// when all ended on their own. A second call is harmless, since pid_ is then -1 and no signal is
// sent to sway again.
std::vector<pid_t> PrivateSway::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    }
    pid_ = -1;
    socket_.clear();
    if (dir_.empty()) return {};
    // Its clients see the display go and end on their own, soon.
    std::vector<pid_t> left = ProcessesOn(dir_);
    for (const auto deadline = Clock::now() + std::chrono::seconds(2); !left.empty() && Clock::now() < deadline;
         left = ProcessesOn(dir_))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const pid_t pid : left) {
        std::fprintf(stderr, "sway on %s left %s (pid %d) behind; killed\n", dir_.c_str(), CommandOf(pid).c_str(),
                     int(pid));
        ::kill(pid, SIGKILL);
    }
    // A kill is delivered in time, not at once.
    for (const auto deadline = Clock::now() + std::chrono::seconds(2);
         !left.empty() && !ProcessesOn(dir_).empty() && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Still the list from before the kills, so a test can check that nothing was left behind.
    return left;
}

// Must be asked while the object lives, as the log goes with the folder.
std::string PrivateSway::Failure() const {
    if (Running()) return "";
    std::ifstream in(dir_ + "/sway.log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return (failure_.empty() ? std::string("sway was stopped") : failure_) + "; its log:\n" + log;
}

// Returns the status of std::system, 0 for success. The assignments stand before the command and
// hold for its first simple command only, so in "a; b" just a would get them.
int PrivateSway::Run(const std::string& command) const {
    const std::string line = "XDG_RUNTIME_DIR=" + dir_ + " WAYLAND_DISPLAY=" + socket_ + " " + command;
    return std::system(line.c_str());
}

// The command is put in double quotes for the shell, so single quotes inside it, as in output '*',
// reach sway unchanged.
int PrivateSway::Sway(const std::string& command) const {
    return Run("SWAYSOCK=" + ipc_ + " swaymsg -q \"" + command + "\" >/dev/null 2>&1");
}

// Each call overwrites the same picture file. The caller's surface is changed only once decoding
// has succeeded; on failure it stays as it was.
bool PrivateSway::Grab(gpi::Surface* out, std::string* error, const std::string& options) const {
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

}  // namespace pm::test
