// The program in a Wayland session without X11: a sway of the test's own in
// headless mode, the built program on it with only WAYLAND_DISPLAY set (so it
// chooses the Wayland window itself), and a virtual keyboard and mouse on the
// compositor's seat. The user answers the first-start dialog with Enter,
// clicks the path field, types the system's bitmap folder and sees the list,
// as headless; the process maps no GL library; closing the window as the
// compositor does ends the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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
    pm::test::RunHeadless(kCx, kCy, &layout);
    if (HasFatalFailure()) return;
    pm::test::TempPrefix prefix;
    StartProgram(prefix);
    const Rect dialog = layout.dialog.at(407);
    ASSERT_TRUE(
        WaitForScreen("dialog", [&](const Surface& s) { return CountDiffering(s, layout.dialogPicture, dialog); }));
    Do("key " + std::to_string(kEnter));
    const Rect field = layout.main.at(404), list = layout.main.at(402);
    // The main window in place of the dialog, before it is clicked.
    ASSERT_TRUE(WaitForScreen("main", [&](const Surface& s) { return CountDiffering(s, layout.mainPicture, list); }));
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

}  // namespace
