// Two real processes on one prefix are one system: a lockup in either
// reaches the other's lockup hook, and `tamrind /NEXT` and its kin act on
// the Tamrind that is running instead of starting another.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../shell/tamrind.h"
#include "dos/SystemBus.h"
#include "support/StoredSettings.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/Windows.h"

namespace {

using pm::test::kMainFrame;
using pm::test::kMainList;
using pm::test::kProfilePathDialog;

namespace fs = std::filesystem;

std::string Program(const std::string& name) { return std::string(TAMRIND_BUILD_DIR) + "/" + name; }

// Waits (a minute at most) for something another process does.
bool Eventually(const std::function<bool()>& done, int seconds = 60) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A program running in the background on the headless display, with a
// script that ends in `hold`, so it runs until something ends it; with no
// steps, it runs with no script at all, as in background mode.
class Running {
public:
    Running(const std::string& program, const fs::path& prefix, const fs::path& cwd, const std::string& steps)
        : prefix_(prefix), out_(cwd / (program + ".out")) {
        const fs::path script = cwd / (program + ".pms");
        if (!steps.empty()) pm::test::WriteFile(script, steps);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(cwd.c_str()) != 0) ::_exit(127);
            ::setenv("PM_PREFIX", prefix.c_str(), 1);
            ::setenv("PM_DISPLAY", "headless", 1);
            if (steps.empty())
                ::unsetenv("PM_SCRIPT");
            else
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
    pid_t Pid() const { return pid_; }
    fs::path Socket() const { return prefix_ / "run" / (std::to_string(pid_) + ".sock"); }
    void Signal(int sig) const { ::kill(pid_, sig); }

private:
    fs::path prefix_, out_;
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status, with what it printed in *output.
// The arguments are words between spaces. A run that does not end within
// `seconds` is stopped and counts as failed.
int RunOnce(const std::string& program, const fs::path& prefix, const fs::path& cwd, const std::string& args,
            std::string* output, const fs::path& script = fs::path(), int seconds = 120) {
    std::vector<std::string> words;
    for (size_t at = 0; at < args.size();) {
        const size_t end = std::min(args.find(' ', at), args.size());
        if (end > at) words.push_back(args.substr(at, end - at));
        at = end + 1;
    }
    const pm::test::RunOutcome run = pm::test::RunBuilt({.program = program,
                                                         .args = words,
                                                         .prefix = prefix,
                                                         .script = script,
                                                         .cwd = cwd,
                                                         .env = {"PM_SCRIPT_TIMEOUT=" + std::to_string(seconds)},
                                                         .seconds = seconds});
    *output = run.output;
    return run.status;
}

int Lines(const std::string& text) {
    int c = 0;
    for (char ch : text) c += ch == '\n';
    return c;
}

int Occurrences(const std::string& text, const std::string& what) {
    int c = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++c;
    return c;
}

// Sends bytes to a listening socket as a hand-made program would, and
// returns what came back before the other end closed (5 s at most).
std::string SendRaw(const fs::path& socket, const void* data, size_t cb) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    std::string got;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, data, cb, MSG_NOSIGNAL) == ssize_t(cb)) {
        ::shutdown(fd, SHUT_WR);
        char buf[256];
        pollfd pfd{fd, POLLIN, 0};
        while (::poll(&pfd, 1, 5000) == 1) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
    }
    ::close(fd);
    return got;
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
    // Waits until the running Tamrind takes a switch: its socket can be
    // there before its window and list are.
    bool TakesSwitches(const char* sw, std::string* output) const {
        return Eventually([&] { return RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", sw, output) == 0; });
    }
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
        pm::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG | OPT_RANDOM_AT_LOCKUP);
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
        pm::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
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
    pm::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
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
                RunOnce(sender, prefix.Root(), prefix.Root() / "b", std::string("/SELECT ") + c.arg, &output);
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
    pm::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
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

// A process stopped outright (Ctrl+Z, kill -STOP) takes no record, and the
// others go on as if it were not there: twelve lockups and unlocks in one
// reach the running one's hook twelve times, and the switches are answered
// by the running one. The sender says once that the stopped one took none.
TEST_F(SystemRun, AStoppedProcessHoldsUpNobody) {
    pm::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG | OPT_RANDOM_AT_LOCKUP);
    fs::create_directories(prefix.Root() / "c");
    Running stopped("tamrind", prefix.Root(), prefix.Root() / "b", "expect-window " + kMainFrame + "\nhold\n");
    ASSERT_TRUE(stopped.Listening()) << stopped.Output();
    Running a("tamrind", prefix.Root(), prefix.Root() / "a", "expect-window " + kMainFrame + "\nhold\n");
    ASSERT_TRUE(a.Listening()) << a.Output();
    stopped.Signal(SIGSTOP);

    std::string steps = "expect-window " + kMainFrame + "\n";
    for (int i = 0; i < 12; ++i) steps += "rightclick " + kMainList + "\nmenu Lockup\nkey Space\n";
    const fs::path script = prefix.Root() / "c" / "lock.pms";
    pm::test::WriteFile(script, steps + "quit\n");
    std::string output;
    ASSERT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "c", "", &output, script, 30), 0) << output;
    EXPECT_EQ(Occurrences(output, "process " + std::to_string(stopped.Pid()) + " "), 1) << output;
    ASSERT_TRUE(Eventually([&] { return Lines(Log("a")) >= 12; }, 20)) << Log("a") << a.Output();

    EXPECT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "c", "/NEXT", &output, {}, 20), RC_REMOTE_DONE)
        << output;
    ASSERT_TRUE(Eventually([&] { return Lines(Log("a")) >= 13; }, 20)) << Log("a") << a.Output();
    EXPECT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "c", "/SELECT PADLOCK.BMP", &output, {}, 20),
              RC_REMOTE_DONE)
        << output;
    EXPECT_EQ(Installed(), "PADLOCK.BMP");
    EXPECT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "c", "/LOCKUP", &output, {}, 20), RC_REMOTE_DONE)
        << output;
    EXPECT_TRUE(Eventually([&] { return Lines(Log("a")) >= 15; }, 20)) << "no choice at the lockup\n" << Log("a");
}

// A Tamrind that does not answer is said to be there, with the reason:
// one stopped cannot be reached, and one still at its first-start dialog
// has no window yet to take a switch.
TEST_F(SystemRun, ASwitchSaysWhyTheRunningTamrindDoesNotAnswer) {
    // Each switch ends with status 4 and says why.
    const auto eachSays = [&](const std::string& state, const char* why) {
        for (const char* sw : {"/NEXT", "/SELECT XFOLDER.BMP", "/LOCKUP"}) {
            SCOPED_TRACE(state + ", " + sw);
            std::string output;
            EXPECT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", sw, &output, {}, 20),
                      RC_REMOTE_UNREACHABLE)
                << output;
            EXPECT_NE(output.find(why), std::string::npos) << output;
        }
    };
    {
        Running starting("tamrind", prefix.Root(), prefix.Root() / "a",
                         "expect-window " + kProfilePathDialog + "\nhold\n");
        ASSERT_TRUE(starting.Listening()) << starting.Output();
        eachSays("starting", "Tamrind is starting");
    }
    pm::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
    Running stopped("tamrind", prefix.Root(), prefix.Root() / "a", "expect-window " + kMainFrame + "\nhold\n");
    ASSERT_TRUE(stopped.Listening()) << stopped.Output();
    std::string output;
    ASSERT_TRUE(TakesSwitches("/REFRESH", &output)) << output;
    stopped.Signal(SIGSTOP);
    eachSays("stopped", "the running Tamrind cannot be reached");
    stopped.Signal(SIGCONT);
}

// A record is data: a hand-made one that does not hold what its kind and
// message need is refused, named on stderr, and harms nothing.
TEST_F(SystemRun, AHandMadeRecordIsRefusedAndNamed) {
    using pm::dos::BusRecord;
    pm::test::StoreSettings(prefix.Root(), "C:\\BITMAPS\\*.BMP", OPT_LOG);
    Running a("tamrind", prefix.Root(), prefix.Root() / "a", "expect-window " + kMainFrame + "\nhold\n");
    ASSERT_TRUE(a.Listening()) << a.Output();
    std::string output;
    ASSERT_TRUE(TakesSwitches("/SELECT XFOLDER.BMP", &output)) << output;

    const auto program = [](ULONG msg, uint32_t flags) {
        BusRecord r;
        r.magic = pm::dos::kBusRecordMagic;
        r.kind = pm::dos::kBusProgram;
        r.flags = flags;
        r.msg = msg;
        std::snprintf(r.title, sizeof r.title, "%s", "Tamrind");
        return r;
    };
    struct Case {
        const char* what;
        BusRecord record;
        size_t cb;
        const char* named;  // in what the receiver says
    };
    std::vector<Case> cases;
    BusRecord r = program(UM_SELECTBITMAP, pm::dos::kBusSend);
    r.mp2 = 0x41414141;  // where a text would be, were records addresses
    cases.push_back({"a selection with no text", r, sizeof r, "needs a text"});
    r = program(UM_SELECTBITMAP, pm::dos::kBusSend);
    std::memset(r.text, 'A', sizeof r.text);
    cases.push_back({"a text that does not end", r, sizeof r, "does not end"});
    cases.push_back({"a message the program does not take", program(WM_DESTROY, 0), sizeof r, "not one"});
    r = program(WM_COMMAND, 0);
    r.kind = 99;
    cases.push_back({"a kind that does not exist", r, sizeof r, "kind 99"});
    cases.push_back({"half a record", program(WM_COMMAND, 0), sizeof r / 2, "bytes"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = a.Output().size();
        SendRaw(a.Socket(), &c.record, c.cb);
        ASSERT_TRUE(Eventually([&] { return a.Output().find("refused", before) != std::string::npos; }, 10))
            << a.Output();
        const std::string said = a.Output().substr(before);
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_NE(said.find("pid " + std::to_string(::getpid())), std::string::npos) << said;
    }
    ASSERT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", "/SELECT PADLOCK.BMP", &output), RC_REMOTE_DONE)
        << output;
    EXPECT_EQ(Installed(), "PADLOCK.BMP");
    ASSERT_EQ(RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", "/QUIT", &output), RC_REMOTE_DONE) << output;
    EXPECT_EQ(a.Ended(), 0) << a.Output();
}

// With no script on the headless display nobody can answer a dialog: the
// first-start dialog and the box of a failed save say their text on stderr
// and take the answer Enter gives, so a Tamrind in the background starts on
// a fresh prefix and ends when told to, even when its last save fails.
TEST_F(SystemRun, WithNobodyToAnswerDialogsTakeTheirDefault) {
    Running a("tamrind", prefix.Root(), prefix.Root() / "a", "");
    ASSERT_TRUE(a.Listening()) << a.Output();
    std::string output;
    ASSERT_TRUE(Eventually(
        [&] {
            return RunOnce("tamrind", prefix.Root(), prefix.Root() / "b", "/REFRESH", &output, {}, 20) ==
                   RC_REMOTE_DONE;
        },
        20))
        << output << a.Output();
    EXPECT_NE(a.Output().find("Tamrind - Profile Path"), std::string::npos) << a.Output();
    EXPECT_NE(a.Output().find("Specify the path for saved user profile information"), std::string::npos) << a.Output();
    EXPECT_NE(a.Output().find("C:\\OS2\\TAMRIND.INI"), std::string::npos) << a.Output();

    // Its profile's folder goes, so the save at its end fails.
    fs::remove_all(prefix.Drive('C') / "OS2");
    a.Signal(SIGTERM);
    EXPECT_EQ(a.Ended(), 0) << a.Output();
    EXPECT_NE(a.Output().find("Error: PrfWriteProfileData in main"), std::string::npos) << a.Output();
}

}  // namespace
