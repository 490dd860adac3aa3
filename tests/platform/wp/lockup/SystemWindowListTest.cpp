// The Window List lists the switch entries of every process on the prefix,
// and choosing another process's entry brings its frame to the front of
// that process's own screen.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "LockupSupport.h"
#include "support/Watchdog.h"
#include "dos/Settings.h"
#include "wp/WindowList.h"

namespace {

HWND AddFrame(const char* title) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, title, 0, NULLHANDLE, 0, nullptr);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    SWCNTRL swctl{};
    swctl.hwnd = frame;
    swctl.uchVisibility = SWL_VISIBLE;
    swctl.fbJump = SWL_JUMPABLE;
    std::snprintf(swctl.szSwtitle, sizeof swctl.szSwtitle, "%s", title);
    WinAddSwitchEntry(&swctl);
    return frame;
}

// The other process: two frames, the second active; it tells when it is
// ready and then when its first frame has become active, and ends when
// told nothing more will come.
[[noreturn]] void OtherProcess(int in, int out) {
    char path[4096] = {};
    if (::read(in, path, sizeof path - 1) <= 0) ::_exit(2);
    pm::dos::SetPrefixForTesting(path);
    const HAB hab = WinInitialize(0);
    if (!WinCreateMsgQueue(hab, 0)) ::_exit(3);
    const HWND far = AddFrame("Far Away");
    AddFrame("Second");
    if (WinQueryActiveWindow(HWND_DESKTOP) == far || ::write(out, "r", 1) != 1) ::_exit(4);
    for (;;) {
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
        if (WinQueryActiveWindow(HWND_DESKTOP) == far) {
            ::_exit(::write(out, "a", 1) == 1 ? 0 : 5);
        }
        pollfd pfd{in, POLLIN, 0};
        if (::poll(&pfd, 1, 10) == 1) ::_exit(6);  // the test has gone
    }
}

}  // namespace

TEST(SystemWindowList, ListsOtherProcessesEntriesAndSwitchesToThem) {
    int toOther[2], fromOther[2];
    ASSERT_EQ(::pipe(toOther), 0);
    ASSERT_EQ(::pipe(fromOther), 0);
    // Made before this process has any thread at all, the watchdog's too: a
    // thread inside the allocator at the fork would leave its lock held in
    // the child for good.
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(toOther[1]);
        ::close(fromOther[0]);
        OtherProcess(toOther[0], fromOther[1]);
    }
    pm::test::Watchdog watchdog(60, "the other process's entry was not switched to");
    ::close(toOther[0]);
    ::close(fromOther[1]);
    {
        pm::test::ScopedEnv noHash{pm::wp::kLockHashVariable, nullptr};
        pm::test::Session session;
        ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);
        const HWND here = AddFrame("Here");
        session.Pump();
        const std::string root = session.Prefix().Root().string();
        ASSERT_EQ(::write(toOther[1], root.data(), root.size()), ssize_t(root.size()));
        char byte = 0;
        ASSERT_EQ(::read(fromOther[0], &byte, 1), 1);
        ASSERT_EQ(byte, 'r');

        pm::test::CtrlEsc();
        session.Pump();
        const HWND list = pm::wp::WindowListBox();
        ASSERT_NE(list, NULLHANDLE);
        std::vector<std::string> items;
        const LONG c = LONG(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)));
        for (LONG i = 0; i < c; ++i) {
            char text[80] = "";
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
            items.push_back(text);
        }
        EXPECT_EQ(items, (std::vector<std::string>{"Here", "Far Away", "Second"})) << "this process's first";

        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        pm::test::Key(VK_NEWLINE);
        session.Pump();
        EXPECT_EQ(pm::wp::WindowListFrame(), NULLHANDLE) << "choosing closes the list";
        pollfd pfd{fromOther[0], POLLIN, 0};
        ASSERT_EQ(::poll(&pfd, 1, 30000), 1) << "the other process's frame did not become active";
        ASSERT_EQ(::read(fromOther[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'a');
        EXPECT_TRUE(WinIsWindow(NULLHANDLE, here));
    }
    ::close(toOther[1]);
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ::close(fromOther[0]);
}
