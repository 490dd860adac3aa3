// Two real processes on one prefix are one system: a lockup in either
// reaches the other's lockup hook, and `tamrind /NEXT` and its kin act on
// the Tamrind that is running instead of starting another.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "../../shell/tamrind.h"
#include "support/StoredSettings.h"
#include "platform/dos/TempPrefix.h"
#include "support/Windows.h"

namespace {

using tamrind::test::kMainFrame;
using tamrind::test::kMainList;

namespace fs = std::filesystem;

std::string Program(const std::string& name) { return std::string(TAMRIND_BUILD_DIR) + "/" + name; }

// Waits (a minute at most) for something another process does.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A program running in the background on the headless display, with a
// script that ends in `hold`, so it runs until something ends it.
class Running {
public:
    Running(const std::string& program, const fs::path& prefix, const fs::path& cwd, const std::string& steps)
        : prefix_(prefix), out_(cwd / (program + ".out")) {
        const fs::path script = cwd / (program + ".pms");
        pm::test::WriteFile(script, steps);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(cwd.c_str()) != 0) ::_exit(127);
            ::setenv("PM_PREFIX", prefix.c_str(), 1);
            ::setenv("PM_DISPLAY", "headless", 1);
            ::setenv("PM_SCRIPT", script.c_str(), 1);
            if (!std::freopen(out_.c_str(), "w", stdout) || !std::freopen(out_.c_str(), "a", stderr)) ::_exit(127);
            const std::string path = Program(program);
            ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Running() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Its socket is in the prefix once its desktop exists.
    bool Listening() const {
        return Eventually([&] { return fs::exists(prefix_ / "run" / (std::to_string(pid_) + ".sock")); });
    }
    // The exit status once it has ended (a minute at most), else -1.
    int Ended() {
        int status = 0;
        if (!Eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() const { return pm::test::ReadFile(out_); }

private:
    fs::path prefix_, out_;
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status, with what it printed in *output.
int RunOnce(const std::string& program, const fs::path& prefix, const fs::path& cwd, const std::string& args,
            std::string* output, const fs::path& script = fs::path()) {
    const fs::path out = cwd / "once.out";
    const std::string command = "cd '" + cwd.string() + "' && PM_PREFIX='" + prefix.string() + "' PM_SCRIPT='" +
                                script.string() + "' PM_DISPLAY=headless timeout 120 '" + Program(program) + "' " +
                                args + " >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    *output = pm::test::ReadFile(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Lines(const std::string& text) {
    int c = 0;
    for (char ch : text) c += ch == '\n';
    return c;
}

struct SystemRun : ::testing::Test {
    void SetUp() override {
        const fs::path fixtures = fs::path(TAMRIND_FIXTURES) / "os2";
        for (const auto& f : kFiles)
            if (!fs::exists(fixtures / f[0])) GTEST_SKIP() << "the OS/2 fixtures are not there: " << fixtures / f[0];
        for (const char* w : {"a", "b"}) fs::create_directories(prefix.Root() / w);
        fs::create_directories(bitmaps);
        for (const auto& f : kFiles) {
            fs::copy_file(fixtures / f[0], bitmaps / f[1]);
            fs::permissions(bitmaps / f[1], fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    // The installed bitmap's name, or "" when the target is none of them.
    std::string Installed() const {
        const std::string target = pm::test::ReadFile(prefix.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP");
        for (const auto& f : kFiles)
            if (!target.empty() && target == pm::test::ReadFile(bitmaps / f[1])) return f[1];
        return "";
    }
    std::string Log(const char* work) const { return pm::test::ReadFile(prefix.Root() / work / "TAMRIND.LOG"); }
    bool NoSockets() const {
        for (const auto& e : fs::directory_iterator(prefix.Root() / "run"))
            if (e.path().extension() == ".sock") return false;
        return true;
    }

    static constexpr const char* kFiles[][2] = {{"xfolder24-v2.bmp", "XFOLDER.BMP"},
                                                {"padlock-rle8.bmp", "PADLOCK.BMP"}};
    pm::test::TempPrefix prefix;
    fs::path bitmaps = prefix.Drive('C') / "BITMAPS";
};

// A lockup started in one process, by the full build's menu (WinLockupSystem)
// or by the stand-alone build's (the desktop's own lockup command), makes
// the random choice of the full build running in another process, through
// the hook that program set: its log, in its own folder, gets the line.
TEST_F(SystemRun, ALockupInOneProcessReachesTheOthersHook) {
    for (const char* locker : {"tamrind", "tamrind-standalone"}) {
        SCOPED_TRACE(locker);
        fs::remove(prefix.Root() / "a" / "TAMRIND.LOG");
        tamrind::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG | OPT_RANDOM_AT_LOCKUP);
        Running a("tamrind", prefix.Root(), prefix.Root() / "a", "expect-window " + kMainFrame + "\nhold\n");
        ASSERT_TRUE(a.Listening()) << a.Output();
        ASSERT_TRUE(Log("a").empty()) << "a choice before any lockup";

        const fs::path script = prefix.Root() / "b" / "lock.pms";
        pm::test::WriteFile(script, "expect-window " + kMainFrame + "\nrightclick " + kMainList +
                                        "\nmenu Lockup\n"
                                        "quit\n");
        std::string output;
        ASSERT_EQ(RunOnce(locker, prefix.Root(), prefix.Root() / "b", "", &output, script), 0) << output;

        ASSERT_TRUE(Eventually([&] { return Lines(Log("a")) >= 1; })) << "no choice in the other process\n"
                                                                      << a.Output();
        EXPECT_NE(Log("a").find(" selected at "), std::string::npos) << Log("a");
        EXPECT_NE(Installed(), "");
        ASSERT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", "/QUIT", &output), 0) << output;
        EXPECT_EQ(a.Ended(), 0) << a.Output();
        EXPECT_EQ(Lines(Log("a")), 1) << "one lockup, one choice: " << Log("a");
    }
}

// The switches against a running instance of either build, sent by the
// other build: each acts once, through the running program's own commands.
TEST_F(SystemRun, SwitchesActOnTheRunningProgram) {
    const struct {
        const char* running;
        const char* sender;
    } cases[] = {{"tamrind", "tamrind-standalone"}, {"tamrind-standalone", "tamrind"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " told by " + c.sender);
        fs::remove(prefix.Root() / "a" / "TAMRIND.LOG");
        tamrind::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
        Running a(c.running, prefix.Root(), prefix.Root() / "a", "expect-window " + kMainFrame + "\nhold\n");
        ASSERT_TRUE(a.Listening()) << a.Output();
        const fs::path b = prefix.Root() / "b";
        std::string output;

        ASSERT_EQ(RunOnce(c.sender, prefix.Root(), b, "/next", &output), RC_REMOTE_DONE) << output;
        ASSERT_TRUE(Eventually([&] { return Lines(Log("a")) == 1; })) << a.Output();
        EXPECT_NE(Installed(), "");

        // The selection is sent, so it has been installed when the switch ends.
        ASSERT_EQ(RunOnce(c.sender, prefix.Root(), b, "/SeLeCt padlock.bmp", &output), RC_REMOTE_DONE) << output;
        EXPECT_EQ(Installed(), "PADLOCK.BMP");
        EXPECT_EQ(Lines(Log("a")), 2) << Log("a");
        EXPECT_NE(Log("a").find("PADLOCK.BMP selected at"), std::string::npos) << Log("a");

        EXPECT_EQ(RunOnce(c.sender, prefix.Root(), b, "/SELECT NOSUCH.BMP", &output), RC_REMOTE_NOT_LISTED);
        EXPECT_NE(output.find("lists no bitmap NOSUCH.BMP"), std::string::npos) << output;
        EXPECT_EQ(RunOnce(c.sender, prefix.Root(), b, "/select", &output), RC_REMOTE_USAGE);
        // A bitmap added to the folder is listed after /REFRESH, which installs nothing itself.
        fs::copy_file(bitmaps / "XFOLDER.BMP", bitmaps / "NEW.BMP", fs::copy_options::overwrite_existing);
        EXPECT_EQ(RunOnce(c.sender, prefix.Root(), b, "/REFRESH", &output), RC_REMOTE_DONE) << output;
        ASSERT_EQ(RunOnce(c.sender, prefix.Root(), b, "/SELECT NEW.BMP", &output), RC_REMOTE_DONE) << output;
        EXPECT_EQ(Lines(Log("a")), 3) << Log("a");
        EXPECT_NE(Log("a").find("NEW.BMP selected at"), std::string::npos) << Log("a");
        fs::remove(bitmaps / "NEW.BMP");

        ASSERT_EQ(RunOnce(c.sender, prefix.Root(), b, "/Quit", &output), RC_REMOTE_DONE) << output;
        EXPECT_EQ(a.Ended(), 0) << a.Output();
        EXPECT_TRUE(NoSockets()) << "the ended program left its socket";

        // None running: said so, with its own status, and no instance starts.
        EXPECT_EQ(RunOnce(c.sender, prefix.Root(), b, "/NEXT", &output), RC_REMOTE_NOT_RUNNING);
        EXPECT_NE(output.find("no Tamrind is running"), std::string::npos) << output;
        EXPECT_EQ(Lines(Log("a")), 3);
        EXPECT_FALSE(fs::exists(b / "TAMRIND.LOG"));
    }
}

// A name from the user's shell arrives in UTF-8 and selects the item the
// list shows in the code page, or in escapes for characters it lacks; a name
// that is not listed is printed back as it was typed.
TEST_F(SystemRun, SelectTakesTheNameAsTheShellGivesIt) {
    const struct {
        const char* arg;       // as typed in the shell, UTF-8
        const char* hostFile;  // the file it selects, "" when none is listed
    } cases[] = {
        {"café.bmp", "café.bmp"}, {"CAFÉ.BMP", "café.bmp"},  // É is é's capital in the code page
        {"日本.bmp", "日本.bmp"}, {"Möwe.bmp", ""},
        {"東京.bmp", ""},         {"caf#82.bmp", ""},  // an escape of a byte the code page has is no é
    };
    fs::copy_file(bitmaps / "XFOLDER.BMP", bitmaps / "café.bmp");
    fs::copy_file(bitmaps / "PADLOCK.BMP", bitmaps / "日本.bmp");
    tamrind::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
    const std::string target = (prefix.Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP").string();
    for (const char* sender : {"tamrind", "tamrind-standalone"}) {
        Running a("tamrind", prefix.Root(), prefix.Root() / "a", "expect-window " + kMainFrame + "\nhold\n");
        ASSERT_TRUE(a.Listening()) << a.Output();
        // Its socket can be there before its list is filled: a plain name
        // that is listed is selected once it is.
        std::string ready;
        ASSERT_TRUE(Eventually([&] {
            return RunOnce(sender, prefix.Root(), prefix.Root() / "b", "/SELECT XFOLDER.BMP", &ready) == RC_REMOTE_DONE;
        })) << ready
            << a.Output();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.arg) + " sent by " + sender);
            fs::remove(target);
            std::string output;
            const int rc =
                RunOnce(sender, prefix.Root(), prefix.Root() / "b", std::string("/SELECT '") + c.arg + "'", &output);
            if (*c.hostFile) {
                EXPECT_EQ(rc, RC_REMOTE_DONE) << output;
                EXPECT_TRUE(pm::test::ReadFile(target) == pm::test::ReadFile(bitmaps / c.hostFile))
                    << c.hostFile << " is not the installed bitmap";
            } else {
                EXPECT_EQ(rc, RC_REMOTE_NOT_LISTED) << output;
                EXPECT_NE(output.find(std::string("lists no bitmap ") + c.arg + "\n"), std::string::npos) << output;
                EXPECT_FALSE(fs::exists(target));
            }
        }
        std::string output;
        ASSERT_EQ(RunOnce(sender, prefix.Root(), prefix.Root() / "b", "/QUIT", &output), RC_REMOTE_DONE) << output;
        EXPECT_EQ(a.Ended(), 0) << a.Output();
    }
}

// A process killed outright leaves its socket behind; the next sender
// removes it and is not held up by it.
TEST_F(SystemRun, AKilledProcessBlocksNobody) {
    tamrind::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
    std::string output;
    {
        Running gone("tamrind", prefix.Root(), prefix.Root() / "b", "expect-window " + kMainFrame + "\nhold\n");
        ASSERT_TRUE(gone.Listening()) << gone.Output();
    }  // killed with SIGKILL
    ASSERT_FALSE(NoSockets()) << "the killed process's socket is not there to test with";
    EXPECT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", "/NEXT", &output), RC_REMOTE_NOT_RUNNING)
        << output;
    EXPECT_TRUE(NoSockets()) << "the dead socket was not removed";

    Running a("tamrind", prefix.Root(), prefix.Root() / "a", "expect-window " + kMainFrame + "\nhold\n");
    ASSERT_TRUE(a.Listening()) << a.Output();
    // Its socket can be there before its list is filled: the listed name is
    // selected once it is.
    ASSERT_TRUE(Eventually([&] {
        return RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", "/SELECT XFOLDER.BMP", &output) == RC_REMOTE_DONE;
    })) << output
        << a.Output();
    EXPECT_EQ(Installed(), "XFOLDER.BMP");
    ASSERT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", "/QUIT", &output), RC_REMOTE_DONE) << output;
    EXPECT_EQ(a.Ended(), 0) << a.Output();
}

}  // namespace
