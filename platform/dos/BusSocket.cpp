/*
 * Reaches the sockets of one user's other processes in the run folder, each named after its pid,
 * and moves data over them without waiting past a deadline. A caller opens the folder with
 * OpenBusFolder, passes that descriptor on to list peers and connect, then sends or reads on the
 * non-blocking socket it gets and closes both. A connection is handed out only after the other
 * end's uid has been checked. The one state shared between threads is the set of pids already
 * reported silent, under its own mutex.
 */
#include "BusSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "RunFolder.h"
#include "dos/SystemBus.h"

namespace pm::dos {

int BusMsLeft(BusClock::time_point deadline) {
    // The cast drops fractions, so 0.9 ms left counts as 0 and the deadline as passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BusClock::now()).count();
    return left > 0 ? int(left) : 0;
}

std::string BusSocketName(pid_t pid) { return std::to_string(pid) + ".sock"; }

// Parsing stops at the first non-digit: "1234.sock" gives 1234. A name with no leading number
// gives 0, which BusPeerNames leaves out.
pid_t BusSocketPid(const std::string& name) { return pid_t(std::atol(name.c_str())); }

int OpenBusFolder(std::string* error) {
    if (!CheckRunFolder(error)) return -1;
    const int fd = ::open(RunFolderPath().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) *error = RunFolderPath().string() + ": " + std::strerror(errno);
    return fd;
}

// Tells only that the folder exists; its sockets may all be stale.
bool AnyoneOnBus() {
    struct stat st {};
    return ::lstat(RunFolderPath().c_str(), &st) == 0;
}

std::vector<std::string> BusPeerNames(int dirFd) {
    std::vector<std::string> names;
    const std::string own = BusSocketName(::getpid());
    std::error_code ec;
    // An O_PATH descriptor cannot be listed, so the names come by path and each is then checked
    // through dirFd. A folder that cannot be opened gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(RunFolderPath(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".sock" || name == own || BusSocketPid(name) <= 0) continue;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) continue;
        names.push_back(name);
    }
    return names;
}

bool BusAddress(int dirFd, const std::string& name, sockaddr_un* addr) {
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    // snprintf returns the length it needed, so a result equal to the buffer's size already means
    // a cut name. With descriptor 7, "/proc/self/fd/7/1234.sock" takes 25 characters.
    const int n = std::snprintf(addr->sun_path, sizeof addr->sun_path, "/proc/self/fd/%d/%s", dirFd, name.c_str());
    return n > 0 && size_t(n) < sizeof addr->sun_path;
}

bool SameBusUser(int fd, const char* who, pid_t* pid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    // Set before the uid is compared, so the caller has the pid of a refused process too.
    if (pid) *pid = cred.pid;
    if (cred.uid == ::geteuid()) return true;
    std::fprintf(stderr, "pm: the system's rendezvous refused %s of uid %u (pid %d)\n", who, unsigned(cred.uid),
                 int(cred.pid));
    return false;
}

BusConnect TryBusConnect(int dirFd, const std::string& name, int* fd) {
    *fd = -1;
    sockaddr_un addr;
    if (!BusAddress(dirFd, name, &addr)) return BusConnect::kFailed;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return BusConnect::kFailed;
    // A Unix socket connects at once or not at all: EAGAIN when the
    // listener's queue of connections is full (its process stopped or stuck).
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved first, as close may change errno.
        const int err = errno;
        ::close(s);
        if (err == EAGAIN || err == EINTR) return BusConnect::kAgain;
        if (err == ECONNREFUSED) {
            // A socket that refuses belongs to a process that is gone.
            ::unlinkat(dirFd, name.c_str(), 0);
            return BusConnect::kGone;
        }
        return err == ENOENT ? BusConnect::kGone : BusConnect::kFailed;
    }
    if (!SameBusUser(s, "a socket")) {
        ::close(s);
        return BusConnect::kFailed;
    }
    *fd = s;
    return BusConnect::kDone;
}

BusConnect ConnectBefore(int dirFd, const std::string& name, BusClock::time_point deadline, int* fd) {
    for (;;) {
        const BusConnect c = TryBusConnect(dirFd, name, fd);
        // The deadline is looked at after the attempt, so even a passed one allows a single try.
        if (c != BusConnect::kAgain || BusMsLeft(deadline) == 0) return c;
        ::poll(nullptr, 0, std::min(5, BusMsLeft(deadline)));
    }
}

namespace {

// Moves cb bytes by calls of io (given how many are done), waiting for the
// descriptor to be ready for more (events) until the deadline.
template <typename Io>
bool WholeBefore(int fd, size_t cb, short events, BusClock::time_point deadline, Io io) {
    size_t done = 0;
    while (done < cb) {
        // Tried before any poll, so a deadline of now still moves what the socket takes at once.
        // On false, part of the data may already have gone through.
        const ssize_t n = io(done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // At n == 0 the other end has closed and errno says nothing, so that is tested first.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        pollfd pfd{fd, events, 0};
        const int r = ::poll(&pfd, 1, BusMsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
    }
    return true;
}

}  // namespace

bool SendBefore(int fd, const void* data, size_t cb, BusClock::time_point deadline) {
    const auto* p = static_cast<const char*>(data);
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
    // process.
    return WholeBefore(fd, cb, POLLOUT, deadline,
                       [&](size_t done) { return ::send(fd, p + done, cb - done, MSG_NOSIGNAL | MSG_DONTWAIT); });
}

bool ReadBefore(int fd, void* data, size_t cb, BusClock::time_point deadline) {
    auto* p = static_cast<char*>(data);
    return WholeBefore(fd, cb, POLLIN, deadline,
                       [&](size_t done) { return ::recv(fd, p + done, cb - done, MSG_DONTWAIT); });
}

namespace {

std::mutex g_silentLock;
std::set<pid_t> g_silent;

}  // namespace

void SayPeerSilent(pid_t pid) {
    std::lock_guard lock(g_silentLock);
    // insert reports false for a pid already in the set, which keeps the message to one per
    // silence.
    if (!g_silent.insert(pid).second) return;
    std::fprintf(stderr,
                 "pm: process %d on the system's rendezvous took nothing within %d ms; it is skipped until it "
                 "answers again\n",
                 int(pid), kBusAnswerMs);
}

void SayPeerAnswered(pid_t pid) {
    std::lock_guard lock(g_silentLock);
    g_silent.erase(pid);
}

}  // namespace pm::dos
