// A message for a program in another process reaches only a program that
// said what it takes, once its window is up; and it never acts behind the
// back of an asker that gave up: a program whose thread does not take the
// message within the deadline is said to be unreachable, and the message
// is dropped when the thread comes to it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "support/Watchdog.h"
#include "WpTestSupport.h"
#include "dos/Settings.h"

namespace {

constexpr char kTitle[] = "Busy Program";
constexpr USHORT kCommand = 0x1234;
const PMPROGRAMMSG kTakes[] = {{WM_COMMAND, PMPA_VALUES}, {0, 0}};

std::vector<USHORT> g_commands;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_COMMAND) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    g_commands.push_back(SHORT1FROMMP(mp1));
    return nullptr;
}

// Another process that posts the command to the program each time it is
// told to, and says what PmMsgToProgram returned. It is made before the
// test has any thread: a thread inside the allocator at the fork would
// leave its lock held in the child.
class Asker {
public:
    Asker() {
        if (::pipe(tell_) != 0 || ::pipe(told_) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::close(tell_[1]);
        char path[4096] = {};
        if (::read(tell_[0], path, sizeof path - 1) <= 0) ::_exit(2);
        pm::dos::SetPrefixForTesting(path);
        char byte;
        while (::read(tell_[0], &byte, 1) == 1) {
            const char result = char(PmMsgToProgram(kTitle, WM_COMMAND, MPFROMSHORT(kCommand),
                                                    MPFROM2SHORT(CMDSRC_OTHER, FALSE), nullptr, PMPM_POST, nullptr));
            if (::write(told_[1], &result, 1) != 1) ::_exit(3);
        }
        ::_exit(0);
    }
    ~Asker() {
        ::close(tell_[1]);
        ::waitpid(pid_, nullptr, 0);
        for (int fd : {tell_[0], told_[0], told_[1]}) ::close(fd);
    }
    void Start(const std::string& prefix) {
        if (::write(tell_[1], prefix.data(), prefix.size()) != ssize_t(prefix.size())) std::abort();
        // The path and the first request must not arrive as one read.
        pollfd pfd{tell_[0], POLLIN, 0};
        while (::poll(&pfd, 1, 0) == 1) ::usleep(1000);
    }
    // Asks once; pump (when given) runs the program's thread meanwhile.
    ULONG Ask(const pm::test::Session* pump = nullptr) {
        if (::write(tell_[1], "a", 1) != 1) std::abort();
        pollfd pfd{told_[0], POLLIN, 0};
        // Without a pump the poll waits for good, so only a pump ever runs here.
        while (::poll(&pfd, 1, pump ? 5 : -1) == 0)
            if (pump) pump->Pump();
        char result = 0;
        if (::read(told_[0], &result, 1) != 1) std::abort();
        return ULONG(result);
    }

private:
    int tell_[2] = {-1, -1};
    int told_[2] = {-1, -1};
    pid_t pid_ = -1;
};

}  // namespace

TEST(SystemProgram, IsReachedOnlyOnceDeclaredAndUpAndNeverBehindAnAskersBack) {
    Asker asker;
    pm::test::Watchdog watchdog(60, "a message to a program waited without a deadline");
    pm::test::Session session;
    session.Pump();
    asker.Start(session.Prefix().Root().string());

    EXPECT_EQ(asker.Ask(&session), ULONG(PMPM_NOPROGRAM)) << "a program that declared nothing was reached";
    ASSERT_TRUE(PmAcceptFromPrograms(kTitle, kTakes));
    EXPECT_EQ(asker.Ask(&session), ULONG(PMPM_STARTING)) << "declared, with no window yet";

    ASSERT_TRUE(WinRegisterClass(session.Hab(), "BusyProgramClient", ClientProc, 0, 0));
    ULONG fcf = FCF_TITLEBAR;
    HWND hwndClient = NULLHANDLE;
    const HWND hwndFrame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "BusyProgramClient", kTitle, 0, NULLHANDLE, 0, &hwndClient);
    ASSERT_NE(hwndClient, NULLHANDLE);
    SWCNTRL swctl{};
    swctl.hwnd = hwndFrame;
    swctl.uchVisibility = SWL_VISIBLE;
    std::strcpy(swctl.szSwtitle, kTitle);
    ASSERT_NE(WinAddSwitchEntry(&swctl), NULLHANDLE);

    // Its thread takes no message while the other process asks.
    EXPECT_EQ(asker.Ask(), ULONG(PMPM_UNREACHABLE));
    session.Pump();
    EXPECT_TRUE(g_commands.empty()) << "the message was acted on after its asker had given up";

    EXPECT_EQ(asker.Ask(&session), ULONG(PMPM_DONE));
    session.Pump();
    EXPECT_EQ(g_commands, std::vector<USHORT>{kCommand});
    WinDestroyWindow(hwndFrame);
}
