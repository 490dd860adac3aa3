// The system's rendezvous trusts only what is the user's own: a folder of
// the processes that is not ours or is open to others is refused and left
// as it is, and a record from another user's process, or a socket another
// user listens on, is refused on either end.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dos/RunFolder.h"
#include "dos/SystemBus.h"
#include "platform/dos/TempPrefix.h"
#include "support/Watchdog.h"

namespace fs = std::filesystem;

namespace {

// Any uid but the test's own would do. Becoming it or giving a folder to it takes root, so the
// cases that use it are skipped without root.
constexpr uid_t kOtherUid = 65534;  // nobody

std::atomic<int> g_lockups{0};
void CountLockup(const pm::dos::BusRecord&, pid_t, int fd) {
    ++g_lockups;
    ::close(fd);
}

// Gives up after 400 rounds of 25 ms, about 10 seconds. It answers "at least n", so a count that
// goes too far needs a check of its own.
bool WaitForLockups(int n) {
    for (int i = 0; i < 400 && g_lockups.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return g_lockups.load() >= n;
}

// lstat reads a link itself and not the folder behind it; the mask drops the file type and keeps
// the permission, set-id and sticky bits.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

sockaddr_un AddressOf(const fs::path& p) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
    return addr;
}

pm::dos::BusRecord LockupRecord() {
    pm::dos::BusRecord r;
    r.magic = pm::dos::kBusRecordMagic;
    r.kind = pm::dos::kBusLockup;
    return r;
}

}  // namespace

TEST(SystemBus, AFolderNotOursOrOpenToOthersIsRefusedAndLeftAlone) {
    const struct {
        const char* what;
        const char* reason;  // in the message
        void (*make)(const fs::path& run);
        bool rootOnly;
    } cases[] = {
        {"open to its group and others", "mode 0755",
         [](const fs::path& run) {
             fs::create_directory(run);
             ::chmod(run.c_str(), 0755);
         },
         false},
        {"writable by its group", "mode 0770",
         [](const fs::path& run) {
             // The mode create_directory gives depends on the umask, so chmod sets the exact one
             // that the message must name.
             fs::create_directory(run);
             ::chmod(run.c_str(), 0770);
         },
         false},
        {"a link to a folder", "is not a folder",
         [](const fs::path& run) {
             // The folder behind the link is ours and 0700, which leaves the link itself as the
             // only reason to refuse it.
             fs::create_directory(run.string() + ".real");
             ::chmod((run.string() + ".real").c_str(), 0700);
             fs::create_directory_symlink(run.string() + ".real", run);
         },
         false},
        {"another user's", "belongs to another user",
         [](const fs::path& run) {
             fs::create_directory(run);
             ::chmod(run.c_str(), 0700);
             if (::chown(run.c_str(), kOtherUid, kOtherUid) != 0) std::abort();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // GTEST_SKIP would leave the whole test, so a case that cannot run is passed over with a
        // printed note instead.
        if (c.rootOnly && ::geteuid() != 0) {
            std::printf("skipped (needs root to give a folder away): %s\n", c.what);
            continue;
        }
        // Made anew for each case, so that "run" does not exist yet when make is called. The old
        // prefix is gone before the next one is set, as its destructor resets the prefix.
        pm::test::TempPrefix prefix;
        const fs::path run = prefix.Root() / "run";
        c.make(run);
        const mode_t before = ModeOf(run);
        std::string error;
        EXPECT_FALSE(pm::dos::CheckRunFolder(&error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(pm::dos::StartBusListener());
        EXPECT_FALSE(pm::dos::BusListening());
        pm::dos::BusReply reply;
        EXPECT_FALSE(pm::dos::AskOnBus(LockupRecord(), &reply, &error));
        EXPECT_EQ(ModeOf(run), before) << "the folder was changed";
        // is_empty follows a link, so in the link case this looks into the ".real" folder.
        EXPECT_TRUE(fs::is_empty(run)) << "something was made in it";
    }
}

TEST(SystemBus, ARecordFromAnotherUserIsDropped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    pm::test::TempPrefix prefix;
    g_lockups = 0;
    pm::dos::SetBusHandler(pm::dos::kBusLockup, CountLockup);
    ASSERT_TRUE(pm::dos::StartBusListener());
    // The modes are loosened only once the listener is up: a run folder open to others is refused
    // at the start.
    const fs::path run = prefix.Root() / "run", socket = run / (std::to_string(::getpid()) + ".sock");
    // Let the other user reach the socket, so that only the credentials stop it.
    ::chmod(prefix.Root().c_str(), 0711);
    ::chmod(run.c_str(), 0711);
    ::chmod(socket.c_str(), 0777);

    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because a process that has given up uid 0 may no longer change its
        // gid.
        if (::setresgid(kOtherUid, kOtherUid, kOtherUid) != 0 || ::setresuid(kOtherUid, kOtherUid, kOtherUid) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un addr = AddressOf(socket);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
        const pm::dos::BusRecord r = LockupRecord();
        // MSG_NOSIGNAL turns a connection already closed by the listener into an error return;
        // SIGPIPE would kill the child and fail the WIFEXITED check.
        if (::send(fd, &r, sizeof r, MSG_NOSIGNAL) != ssize_t(sizeof r)) ::_exit(0);  // refused at once
        char byte;
        ::recv(fd, &byte, 1, 0);  // until the listener drops it
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(run.c_str(), 0700);
    ::chmod(prefix.Root().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's process got no connection";

    // The listener is still there for our own, and took nothing else.
    const pid_t own = ::fork();
    if (own == 0) ::_exit(pm::dos::BroadcastOnBus(LockupRecord()) == 1 ? 0 : 1);
    ::waitpid(own, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(WaitForLockups(1));
    // WaitForLockups returns at the first count, so this leaves time for a second one to show
    // before the exact comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_lockups.load(), 1) << "the other user's record was taken";
    pm::dos::StopBusListener();
    pm::dos::SetBusHandler(pm::dos::kBusLockup, nullptr);
}

TEST(SystemBus, ASocketAnotherUserListensOnIsNotSentTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    pm::test::TempPrefix prefix;
    std::string error;
    // The child binds its socket inside this folder, so the folder has to be there before the
    // fork.
    ASSERT_TRUE(pm::dos::CheckRunFolder(&error)) << error;
    int ready[2], told[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Bound in our folder, then listened on as the other user.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un addr = AddressOf(pm::dos::RunFolderPath() / (std::to_string(::getpid()) + ".sock"));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) ::_exit(2);
        // The order matters: binding in the 0700 folder needs the first identity, while the
        // credentials a connecting process sees are those held at listen().
        if (::setresuid(kOtherUid, kOtherUid, kOtherUid) != 0 || ::listen(fd, 4) != 0) ::_exit(3);
        // Sent only after listen(), so the parent cannot look for the socket too early.
        if (::write(ready[1], "r", 1) != 1) ::_exit(4);
        // Whatever reaches it is reported: the bytes of the first connection.
        pollfd pfd{fd, POLLIN, 0};
        char got = '0';
        // A connection that is closed without data makes recv return 0 and leaves '0', as does no
        // connection within 3 seconds. Only bytes that arrive give '1'.
        if (::poll(&pfd, 1, 3000) == 1) {
            const int c = ::accept(fd, nullptr, nullptr);
            char buf[16];
            if (::recv(c, buf, sizeof buf, 0) > 0) got = '1';
        }
        if (::write(told[1], &got, 1) != 1) ::_exit(5);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(pm::dos::BroadcastOnBus(LockupRecord()), 0);
    pm::dos::BusReply reply;
    // Asking succeeds here, unlike with a refused folder: the bus is usable, and the status tells
    // that nobody eligible was found.
    EXPECT_TRUE(pm::dos::AskOnBus(LockupRecord(), &reply, &error)) << error;
    EXPECT_EQ(reply.status, pm::dos::kBusNoTarget);
    ASSERT_EQ(::read(told[0], &byte, 1), 1);
    EXPECT_EQ(byte, '0') << "a record was sent to another user's socket";
    ::waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], told[0], told[1]}) ::close(fd);
}

// A peer that takes nothing (its queue of connections full, as a stopped
// process's is) holds up no announcement. Once it takes connections again
// it gets what its queue kept, in order: a full queue made room by dropping
// its oldest backgrounds first, never a lockup or an unlock.
TEST(SystemBus, AStalledPeersQueueDropsItsOldestBackgroundsFirst) {
    pm::test::Watchdog watchdog(60, "an announcement waited for a peer that takes nothing");
    pm::test::TempPrefix prefix;
    std::string error;
    ASSERT_TRUE(pm::dos::CheckRunFolder(&error)) << error;
    const sockaddr_un addr = AddressOf(pm::dos::RunFolderPath() / "999999.sock");
    const int peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(peer, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(peer, 8), 0);
    // Its queue of connections filled, so that it takes no more.
    std::vector<int> fillers;
    for (;;) {
        const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(c, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            fillers.push_back(c);
            continue;
        }
        ASSERT_EQ(errno, EAGAIN);
        ::close(c);
        break;
    }

    const auto post = [](pm::dos::BusKind kind, const std::string& text = "") {
        pm::dos::BusRecord r;
        r.kind = kind;
        pm::dos::SetBusText(r.text, sizeof r.text, text);
        pm::dos::PostOnBus(r);
    };
    std::vector<std::string> expected = {"lockup"};
    post(pm::dos::kBusLockup);
    for (int i = 1; i <= 30; ++i) post(pm::dos::kBusBackground, "B" + std::to_string(i));
    post(pm::dos::kBusUnlock);
    for (int i = 31; i <= 70; ++i) post(pm::dos::kBusBackground, "B" + std::to_string(i));
    // The queue holds 64: the 8 oldest backgrounds made room, not the older lockup.
    for (int i = 9; i <= 30; ++i) expected.push_back("B" + std::to_string(i));
    expected.push_back("unlock");
    for (int i = 31; i <= 70; ++i) expected.push_back("B" + std::to_string(i));

    for (int c : fillers) ::close(c);
    std::vector<std::string> got;
    pollfd pfd{peer, POLLIN, 0};
    while (::poll(&pfd, 1, 1000) == 1) {
        const int c = ::accept(peer, nullptr, nullptr);
        pm::dos::BusRecord r;
        if (::recv(c, &r, sizeof r, MSG_WAITALL) == ssize_t(sizeof r)) {
            r.text[sizeof r.text - 1] = 0;
            got.push_back(r.kind == pm::dos::kBusLockup   ? "lockup"
                          : r.kind == pm::dos::kBusUnlock ? "unlock"
                                                          : std::string(r.text));
        }
        ::close(c);
    }
    ::close(peer);
    EXPECT_EQ(got, expected);
}
