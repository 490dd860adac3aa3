// The program in a Wayland session without X11: a sway of the test's own in
// headless mode, the built program on it with only WAYLAND_DISPLAY set (so it
// chooses the Wayland window itself), and a virtual keyboard and mouse on the
// compositor's seat. The user answers the first-start dialog with Enter,
// clicks the path field, types the system's bitmap folder and sees the list,
// as headless; the process maps no GL library; closing the window as the
// compositor does ends the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "FirstSteps.h"
#include "support/Sway.h"
#include "support/VirtualInputClient.h"
#include "support/Watchdog.h"

namespace {

using pm::gpi::Surface;
using pm::test::Child;
using pm::test::CountDiffering;
using pm::test::Layout;
using pm::test::Rect;
namespace fs = std::filesystem;

constexpr int kCx = 1024, kCy = 768;
// Linux key codes (linux/input-event-codes.h).
constexpr int kEnter = 28, kLeftShift = 42, kHome = 102, kEnd = 107;

class WaylandRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = sway_.Missing(); !missing.empty()) GTEST_SKIP() << missing;
        ASSERT_TRUE(sway_.Running()) << sway_.Failure();
        for (const char* built : {"tamrind", "test_virtual_input"})
            if (!fs::exists(fs::path(TAMRIND_BUILD_DIR) / built)) GTEST_FAIL() << "build/" << built << " is not built";
        // The keyboard and mouse, there before the program starts.
        input_ = std::make_unique<pm::test::VirtualInput>(sway_.RuntimeDir(), sway_.Socket(), kCx, kCy);
        ASSERT_TRUE(input_->Ready()) << "the virtual keyboard and mouse did not start";
    }

    void Do(const std::string& command) { ASSERT_TRUE(input_->Do(command)) << command; }
    void ClickAt(long x, long y) {
        Do("move " + std::to_string(x) + " " + std::to_string(kCy - 1 - y));
        Do("click 1");
    }

    // The session: only the compositor, no X11.
    void Environment() const {
        ::unsetenv("DISPLAY");
        ::unsetenv("PM_DISPLAY");
        ::setenv("XDG_RUNTIME_DIR", sway_.RuntimeDir().c_str(), 1);
        ::setenv("WAYLAND_DISPLAY", sway_.Socket().c_str(), 1);
    }

    void StartProgram(const pm::test::TempPrefix& prefix) {
        log_ = prefix.Root() / "run.out";
        program_.pid = ::fork();
        if (program_.pid == 0) {
            Environment();
            ::setenv("PM_PREFIX", prefix.Root().c_str(), 1);
            ::setenv("PM_SCREEN", (std::to_string(kCx) + "x" + std::to_string(kCy)).c_str(), 1);
            ::unsetenv("PM_SCRIPT");
            if (!std::freopen(log_.c_str(), "w", stdout) || !std::freopen(log_.c_str(), "a", stderr)) ::_exit(126);
            const std::string program = std::string(TAMRIND_BUILD_DIR) + "/tamrind";
            ::execl(program.c_str(), "tamrind", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    // Waits (watchdog: 30 s) until no pel that `differing` counts is left;
    // the output is the screen's size, and the window is at its corner.
    ::testing::AssertionResult WaitForScreen(const std::string& what,
                                             const std::function<int(const Surface&)>& differing) {
        int last = -1;
        std::string error;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            Surface shot;
            if (sway_.Grab(&shot, &error) && shot.width == kCx && shot.height == kCy && (last = differing(shot)) == 0)
                return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // The last look is kept for whoever reads the failure.
        const std::string kept = std::string(TAMRIND_BUILD_DIR) + "/artifacts/wayland-run-" + what + ".png";
        std::filesystem::create_directories(std::string(TAMRIND_BUILD_DIR) + "/artifacts");
        sway_.Run("grim " + kept);
        return ::testing::AssertionFailure() << what << ": the window never showed it (" << kept << ", " << last
                                             << " pels differ in the last look; " << error << ")\n"
                                             << pm::test::ReadFile(log_);
    }

    // The program started in a fresh prefix, showing its first-start dialog
    // as headless (layout: from a headless run).
    void StartAtTheDialog(const pm::test::TempPrefix& prefix, Layout* layout) {
        pm::test::RunHeadless(kCx, kCy, layout);
        if (HasFatalFailure()) return;
        StartProgram(prefix);
        const Rect dialog = layout->dialog.at(407);
        ASSERT_TRUE(WaitForScreen("dialog",
                                  [&](const Surface& s) { return CountDiffering(s, layout->dialogPicture, dialog); }));
    }
    // Enter in the dialog: the main window in its place, before it is clicked.
    void ToTheMainWindow(const Layout& layout) {
        Do("key " + std::to_string(kEnter));
        const Rect list = layout.main.at(402);
        ASSERT_TRUE(
            WaitForScreen("main", [&](const Surface& s) { return CountDiffering(s, layout.mainPicture, list); }));
    }

    pm::test::PrivateSway sway_{kCx, kCy};
    pm::test::Watchdog watchdog_{120, "the Wayland run did not finish"};
    std::unique_ptr<pm::test::VirtualInput> input_;
    Child program_;
    fs::path log_;
};

// The libraries a process has mapped, one path a line.
std::string MappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line, libraries;
    while (std::getline(maps, line))
        if (const size_t at = line.find('/'); at != std::string::npos && line.find(".so", at) != std::string::npos)
            libraries += line.substr(at) + "\n";
    return libraries;
}

TEST_F(WaylandRun, ListsTheBitmapsWithTheSeatsKeysAndMouseAndEndsWhenTheWindowCloses) {
    Layout layout;
    pm::test::TempPrefix prefix;
    StartAtTheDialog(prefix, &layout);
    if (HasFatalFailure()) return;
    ToTheMainWindow(layout);
    if (HasFatalFailure()) return;
    const Rect field = layout.main.at(404), list = layout.main.at(402);
    ClickAt((field.xl + field.xr) / 2, (field.yb + field.yt) / 2);
    Do("key " + std::to_string(kEnd));
    Do("hold " + std::to_string(kLeftShift));
    Do("key " + std::to_string(kHome));
    Do("release " + std::to_string(kLeftShift));
    Do("type C:\\OS2\\BITMAP\\*.BMP");
    Do("key " + std::to_string(kEnter));
    Do("move 0 0");  // the compositor's pointer away from what is compared
    ASSERT_TRUE(WaitForScreen("list", [&](const Surface& s) { return CountDiffering(s, layout.listPicture, list); }));

    // The Wayland window, drawn without GL.
    const std::string libraries = MappedLibraries(program_.pid);
    EXPECT_NE(libraries.find("libwayland-client.so"), std::string::npos) << libraries;
    for (const char* gl : {"libGL", "libEGL", "libgbm", "_dri.so", "libSDL2"})
        EXPECT_EQ(libraries.find(gl), std::string::npos) << gl << " is mapped:\n" << libraries;

    // The compositor closes the window, as its user's close does.
    ASSERT_EQ(sway_.Sway("[app_id=tamrind] kill"), 0);
    EXPECT_EQ(program_.Wait(30), 0) << pm::test::ReadFile(log_);
}

// The program ended from outside while its window is up: the compositor
// goes away (killed, or ended as a session ends), or the program gets SIGTERM
// (also while the compositor is stopped and reads nothing). It ends, saying
// why when it lost the compositor, with exit code 0, and does not hang.
struct Ending {
    const char* name;
    bool atMainWindow;  // else at the first-start dialog
    int toCompositor;   // a signal to sway, 0 for none
    bool terminate;     // SIGTERM to the program
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class WaylandRunEnding : public WaylandRun, public ::testing::WithParamInterface<Ending> {};

TEST_P(WaylandRunEnding, TheProgramEndsWithoutHanging) {
    const Ending& ending = GetParam();
    Layout layout;
    pm::test::TempPrefix prefix;
    StartAtTheDialog(prefix, &layout);
    if (HasFatalFailure()) return;
    if (ending.atMainWindow) ToTheMainWindow(layout);
    if (HasFatalFailure()) return;
    if (ending.toCompositor) ::kill(sway_.Pid(), ending.toCompositor);
    if (ending.terminate) ::kill(program_.pid, SIGTERM);
    const int code = program_.Wait(20);
    if (ending.toCompositor == SIGSTOP) ::kill(sway_.Pid(), SIGCONT);
    EXPECT_EQ(code, 0) << (code == -1 ? "it did not end within 20 s\n" : "") << pm::test::ReadFile(log_);
    if (ending.toCompositor == SIGKILL || ending.toCompositor == SIGTERM) {
        const std::string said = pm::test::ReadFile(log_);
        EXPECT_NE(said.find("the Wayland compositor closed the window's connection"), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, WaylandRunEnding,
                         ::testing::Values(Ending{"CompositorKilledAtTheDialog", false, SIGKILL, false},
                                           Ending{"CompositorEndedAtTheMainWindow", true, SIGTERM, false},
                                           Ending{"TerminatedAtTheDialog", false, 0, true},
                                           Ending{"TerminatedWhileTheCompositorIsStopped", true, SIGSTOP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
