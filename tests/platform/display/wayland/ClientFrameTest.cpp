// The frame the window draws itself (libdecor) where the compositor draws
// none: weston in headless mode offers no xdg-decoration. Its screenshot
// (weston-screenshooter, allowed by --debug) must show the PM screen pel for
// pel, and above it the frame's title bar, which is one colour where weston's
// desktop behind it is a pattern.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "display/Display.h"
#include "display/wayland/WaylandDisplay.h"
#include "gpi/BitmapDecode.h"
#include "os2.h"
#include "platform/wp/host/HostTestSupport.h"
#include "win/Input.h"

// Starts a private weston in a temporary directory, opens the PM screen on it as a Wayland client,
// and checks by screenshot what the compositor shows. The environment must name weston's socket
// before WinInitialize, because the display is chosen and opened from it. The test then alternates
// between running the message loop and taking a shot until Find locates the screen's pels in the
// picture. The position found tells it which rows above the screen to sample for the title bar.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using pm::gpi::Surface;

constexpr int kCx = 320, kCy = 240;

class Weston {
public:
    Weston() {
        // Both tools are looked for before anything is spawned, so on this early return pid_ is
        // still -1 and the destructor has no process to end.
        for (const char* tool : {"weston", "weston-screenshooter"})
            if (!pm::test::Installed(tool)) {
                missing_ = std::string(tool) + " is not installed (tools/setup.sh installs weston)";
                return;
            }
        // Passed through env, so the directory is set for weston alone and this process's own
        // environment stays as it was.
        const std::string runtime = "XDG_RUNTIME_DIR=" + dir_.Root().string();
        std::vector<std::string> args = {"env",          runtime,       "weston",       "--backend=headless-backend.so",
                                         "--use-pixman", "--width=800", "--height=600", "--socket=wayland-pm",
                                         "--debug"};
        // These pointers go into the strings of args, which must therefore stay unchanged until
        // the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (dir_.Root() / "weston.log").string();
        // Output goes to the log first; only then can descriptor 2 be made a copy of 1, so that
        // errors land in the same file.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (::posix_spawnp(&pid_, "env", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The socket's appearance in the runtime directory is the sign that weston is up.
        while (pid_ > 0 && !fs::exists(dir_.Root() / "wayland-pm") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (pid_ > 0 && !fs::exists(dir_.Root() / "wayland-pm")) missing_ = "weston did not start";
    }
    // Waiting for the exit here means weston is gone before dir_, its runtime directory, is
    // destroyed.
    ~Weston() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Missing() const { return missing_; }
    fs::path RuntimeDir() const { return dir_.Root(); }

    // The whole output, bottom row first; false with a message.
    bool Screenshot(Surface* out, std::string* error) const {
        const fs::path shots = dir_.Root() / "shots";
        // Emptied for each shot, since the picture is found as the first file in the directory,
        // whatever its name.
        fs::remove_all(shots);
        fs::create_directories(shots);
        const std::string command = "cd '" + shots.string() + "' && XDG_RUNTIME_DIR='" + dir_.Root().string() +
                                    "' WAYLAND_DISPLAY=wayland-pm weston-screenshooter >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            *error = "weston-screenshooter failed";
            return false;
        }
        for (const auto& e : fs::directory_iterator(shots)) {
            std::ifstream in(e.path(), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            return pm::gpi::DecodePicture(bytes, out, error);
        }
        *error = "weston-screenshooter wrote no picture";
        return false;
    }

private:
    pm::test::TempDir dir_;
    pid_t pid_ = -1;
    std::string missing_;
};

// Where the screen's picture lies in the shot (its top-left corner, top row
// first); false when it is nowhere.
bool Find(const Surface& screen, const Surface& shot, int* left, int* top) {
    // Surfaces hold the bottom row first, so rows counted from the top are turned over on both
    // sides: with oy 100 and yTop 0, row 499 of a 600-row shot is compared with row 239 of a
    // 240-row screen. The mask leaves the top byte out of the comparison.
    auto at = [&](int ox, int oy, int x, int yTop) {
        return (shot.At(ox + x, shot.height - 1 - (oy + yTop)) & 0xFFFFFF) ==
               (screen.At(x, screen.height - 1 - yTop) & 0xFFFFFF);
    };
    // Tries each position where the screen fits whole, 481 x 361 of them for 320x240 in 800x600,
    // and leaves each at its first differing pel. A screen larger than the shot is never found.
    for (int oy = 0; oy + screen.height <= shot.height; ++oy)
        for (int ox = 0; ox + screen.width <= shot.width; ++ox) {
            bool same = true;
            for (int y = 0; same && y < screen.height; ++y)
                for (int x = 0; same && x < screen.width; ++x) same = at(ox, oy, x, y);
            if (same) {
                *left = ox, *top = oy;
                return true;
            }
        }
    return false;
}

TEST(ClientFrame, TheWindowDrawsItsOwnFrameWhereTheCompositorDrawsNone) {
    Weston weston;
    if (!weston.Missing().empty()) GTEST_SKIP() << weston.Missing();
    pm::test::TempPrefix prefix;
    pm::test::Watchdog watchdog{90, "the frame test did not finish"};
    pm::test::Env env;
    env.Set("DISPLAY", std::nullopt);
    env.Set("PM_DISPLAY", std::nullopt);
    env.Set("XDG_RUNTIME_DIR", weston.RuntimeDir().string());
    env.Set("WAYLAND_DISPLAY", "wayland-pm");
    env.Set("PM_SCREEN", std::to_string(kCx) + "x" + std::to_string(kCy));
    HAB hab = WinInitialize(0);
    ASSERT_TRUE(hab);
    ASSERT_TRUE(pm::display::wayland::IsOpen());
    ASSERT_TRUE(WinCreateMsgQueue(hab, 0));
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "Framed", 0, NULLHANDLE, 0, nullptr);
    WinSetWindowPos(frame, HWND_TOP, 20, 20, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    Surface shot;
    std::string error;
    int left = 0, top = 0;
    bool found = false;
    for (int look = 0; look < 50 && !found; ++look) {
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
        pm::win::QueryIdleSource()->OnIdle(0);
        ASSERT_TRUE(weston.Screenshot(&shot, &error)) << error;
        found = Find(pm::display::Screen(), shot, &left, &top);
    }
    ASSERT_TRUE(found) << "weston does not show the screen";
    // The title bar: the rows above the screen, across it, mostly one colour.
    ASSERT_GE(top, 16) << "nothing above the screen";
    std::map<uint32_t, int> colours;
    // Eight rows, stopping four short of the screen: with top 40, rows 28 to 35. The check that
    // top is at least 16 keeps them inside the shot.
    for (int y = top - 12; y < top - 4; ++y)
        for (int x = left; x < left + kCx; ++x) ++colours[shot.At(x, shot.height - 1 - y) & 0xFFFFFF];
    int most = 0;
    for (const auto& [colour, count] : colours) most = std::max(most, count);
    // Six tenths of the 2560 pels sampled, that is 1536, must share one colour; the rest may be
    // anything else drawn in the bar.
    EXPECT_GE(most, 8 * kCx * 6 / 10) << "no title bar above the screen (" << colours.size() << " colours)";
    WinDestroyWindow(frame);
    WinTerminate(hab);
}

}  // namespace
