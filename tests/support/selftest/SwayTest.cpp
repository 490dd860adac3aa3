// The private sway itself: stopping it ends what it started and what talked
// to it, and two of them run side by side, each with its own output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Sway.h"

namespace {

using pm::test::PrivateSway;

// Whether pid is a process that has not ended (a zombie has).
bool Alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// The command's name of a process.
std::string CommandOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

TEST(PrivateSway, StoppingItEndsItsBackgroundAndItsClients) {
    PrivateSway sway(64, 48, 1, "output * bg #204060 solid_color\n");
    if (!sway.Missing().empty()) GTEST_SKIP() << sway.Missing();
    ASSERT_TRUE(sway.Running()) << sway.Failure();
    // Beside the swaybg that sway starts for its background, started as the
    // tests start theirs: a client that ends when the display goes, and a
    // process that does not care, which is killed.
    ASSERT_EQ(sway.Run("swaybg -c '#ff0000' >/dev/null 2>&1 &"), 0);
    ASSERT_EQ(sway.Run("sleep 60 &"), 0);
    std::vector<pid_t> seen;
    auto named = [&](const std::string& name) {
        std::vector<pid_t> pids;
        std::copy_if(seen.begin(), seen.end(), std::back_inserter(pids),
                     [&](pid_t pid) { return CommandOf(pid) == name; });
        return pids;
    };
    for (int look = 0; look < 500 && (named("swaybg").size() < 2 || named("sleep").empty()); ++look) {
        ::usleep(10000);
        seen = pm::test::ProcessesOn(sway.RuntimeDir());
    }
    ASSERT_EQ(named("swaybg").size(), 2u) << "neither the background nor the client run";
    ASSERT_EQ(named("sleep").size(), 1u);
    ASSERT_NE(std::find(seen.begin(), seen.end(), sway.Pid()), seen.end());

    EXPECT_EQ(sway.Stop(), named("sleep"));
    EXPECT_FALSE(sway.Running());
    for (const pid_t pid : seen) EXPECT_FALSE(Alive(pid)) << CommandOf(pid) << " (" << pid << ") is left";
}

// A test process that is killed has no destructors run: its compositor ends
// all the same.
TEST(PrivateSway, ItEndsWithATestProcessThatIsKilled) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);  // sway keeps no end of it
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::close(fds[0]);
        PrivateSway sway(64, 48);
        const std::string said = (sway.Running() ? std::to_string(sway.Pid()) : "0") + " " + sway.RuntimeDir() + " " +
                                 (sway.Missing().empty() ? "-" : "missing");
        [[maybe_unused]] const ssize_t n = ::write(fds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char c;
    while (::read(fds[0], &c, 1) == 1) said += c;
    ::close(fds[0]);
    ::waitpid(test, nullptr, 0);
    int compositor = 0;
    char dir[256] = "", missing[16] = "";
    ASSERT_EQ(std::sscanf(said.c_str(), "%d %255s %15s", &compositor, dir, missing), 3) << said;
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{dir};
    if (std::string(missing) == "missing") GTEST_SKIP() << "sway and its tools are not installed";
    ASSERT_GT(compositor, 0) << "sway did not start";
    for (int look = 0; look < 500 && Alive(compositor); ++look) ::usleep(10000);
    EXPECT_FALSE(Alive(compositor)) << "sway outlived its test";
    if (Alive(compositor)) ::kill(compositor, SIGTERM);
}

TEST(PrivateSway, TwoRunSideBySideEachWithItsOwnOutput) {
    PrivateSway wide(64, 48), tall(40, 56);
    if (!wide.Missing().empty()) GTEST_SKIP() << wide.Missing();
    ASSERT_TRUE(wide.Running()) << wide.Failure();
    ASSERT_TRUE(tall.Running()) << tall.Failure();
    EXPECT_NE(wide.RuntimeDir(), tall.RuntimeDir());
    struct Case {
        const PrivateSway& sway;
        int cx, cy;
    } cases[] = {{wide, 64, 48}, {tall, 40, 56}};
    for (const Case& c : cases) {
        pm::gpi::Surface shot;
        std::string error;
        ASSERT_TRUE(c.sway.Grab(&shot, &error)) << error;
        EXPECT_EQ(shot.width, c.cx);
        EXPECT_EQ(shot.height, c.cy);
    }
}

}  // namespace
