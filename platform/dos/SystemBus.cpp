/*
 * Passes fixed-size records between one user's processes on the same prefix, through Unix sockets
 * named by pid in the run folder. StartBusListener publishes this process's socket and starts a
 * thread that accepts connections, checks the peer and its record, and hands both to the handler
 * set for the record's kind. Senders find the other sockets in the folder, connect, and either
 * leave the record there or wait for a reply on the same connection. A kind without a handler is
 * answered with kBusNoTarget, so handlers belong in place before the listener starts.
 */
#include "dos/SystemBus.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "RunFolder.h"
#include "dos/Settings.h"

namespace pm::dos {
namespace {

constexpr int kRecordTimeoutMs = 2000;  // a peer that has connected sends its record at once
constexpr int kPostReplyMs = 10000;
constexpr int kSendReplyMs = 600000;  // a sent message may open a box that waits for the user

// Indexed by kind. The listener thread loads a slot while other threads may store to it, hence
// atomics instead of g_mutex.
std::array<std::atomic<BusHandler>, kBusKindCount> g_handlers{};

// A listenFd of 0 or above marks a running listener. dirFd stays open with it because the socket's
// name is removed relative to that descriptor.
struct Listener {
    int dirFd = -1;
    int listenFd = -1;
    int wakeFd[2] = {-1, -1};
    std::string name;
    std::thread thread;
};

std::mutex g_mutex;
Listener g_listener;

std::string SocketName(pid_t pid) { return std::to_string(pid) + ".sock"; }

// The folder is reached through its checked descriptor, so the socket's
// address is short whatever the prefix's path, and names the folder checked.
bool Address(int dirFd, const std::string& name, sockaddr_un* addr) {
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    // With descriptor 7 and pid 1234 this gives /proc/self/fd/7/1234.sock. snprintf returns the
    // length it needed, so an address that would be cut short is refused.
    const int n = std::snprintf(addr->sun_path, sizeof addr->sun_path, "/proc/self/fd/%d/%s", dirFd, name.c_str());
    return n > 0 && size_t(n) < sizeof addr->sun_path;
}

int OpenRunFolder(std::string* error) {
    if (!CheckRunFolder(error)) return -1;
    // O_NOFOLLOW and O_DIRECTORY make the open fail if a link or another kind of entry has taken
    // the folder's place since the check.
    const int fd = ::open(RunFolderPath().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) *error = RunFolderPath().string() + ": " + std::strerror(errno);
    return fd;
}

bool SameUser(int fd, const char* who) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    if (cred.uid == ::geteuid()) return true;
    std::fprintf(stderr, "pm: the system's rendezvous refused %s of uid %u (pid %d)\n", who, unsigned(cred.uid),
                 int(cred.pid));
    return false;
}

// Loops because a stream socket may deliver the data in pieces. timeoutMs limits each wait for the
// next piece, not the whole read, and a peer that closes early makes the read fail.
bool ReadWhole(int fd, void* data, size_t cb, int timeoutMs) {
    auto* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < cb) {
        pollfd pfd{fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t n = ::recv(fd, p + got, cb - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

bool WriteWhole(int fd, const void* data, size_t cb) {
    const auto* p = static_cast<const char*>(data);
    while (cb > 0) {
        const ssize_t n = ::send(fd, p, cb, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        cb -= size_t(n);
    }
    return true;
}

void TakeConnection(int fd) {
    BusRecord record;
    // A record is taken whole, of the one size, of a known kind, from our own user.
    if (!SameUser(fd, "a process") || !ReadWhole(fd, &record, sizeof record, kRecordTimeoutMs) ||
        record.magic != kBusRecordMagic || record.kind == 0 || record.kind >= kBusKindCount) {
        ::close(fd);
        return;
    }
    // The text comes from another process and may lack terminators, so both fields are ended
    // before a handler reads them as strings.
    record.title[sizeof record.title - 1] = 0;
    record.text[sizeof record.text - 1] = 0;
    const BusHandler handler = g_handlers[record.kind].load();
    if (!handler) {
        ReplyOnBus(fd, BusReply{0, kBusNoTarget, 0});
        return;
    }
    // The handler now owns fd, which ReplyOnBus and ReplyOnBusWith close. It runs on the listener
    // thread, so no other connection is accepted until it returns.
    handler(record, fd);
}

void Listen(int listenFd, int wakeFd) {
    for (;;) {
        pollfd pfd[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(pfd, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (pfd[1].revents) return;
        if (pfd[0].revents & POLLIN) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) TakeConnection(fd);
        }
    }
}

void CloseListener(Listener& l, bool unlinkSocket) {
    // Must come before the loop, which closes the dirFd that the name is relative to.
    if (l.listenFd >= 0 && unlinkSocket && l.dirFd >= 0) ::unlinkat(l.dirFd, l.name.c_str(), 0);
    for (int* fd : {&l.listenFd, &l.dirFd, &l.wakeFd[0], &l.wakeFd[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    l.name.clear();
}

// Connects to one peer's socket; -1 when it is not there to take records.
// A socket that refuses the connection belongs to a process that is gone.
int ConnectPeer(int dirFd, const std::string& name) {
    sockaddr_un addr;
    if (!Address(dirFd, name, &addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == ECONNREFUSED) ::unlinkat(dirFd, name.c_str(), 0);
        ::close(fd);
        return -1;
    }
    if (!SameUser(fd, "a socket")) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<std::string> PeerNames(int dirFd) {
    std::vector<std::string> names;
    const std::string own = SocketName(::getpid());
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(RunFolderPath(), ec)) {
        const std::string name = entry.path().filename().string();
        // A socket still being set up is called .1234.sock.new, whose extension is .new, so it is
        // passed over here.
        if (entry.path().extension() != ".sock" || name == own) continue;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) continue;
        names.push_back(name);
    }
    return names;
}

void ResetOnPrefixSwitch() { StopBusListener(); }

// A child made by fork has no listening thread; the socket stays its
// parent's. The lock is held across the fork so that the child's copy of
// it is free.
void BeforeFork() { g_mutex.lock(); }
void AfterForkInParent() { g_mutex.unlock(); }
void AfterForkInChild() {
    g_mutex.unlock();
    // The socket file is the parent's and stays. With listenFd back at -1, the child can start a
    // listener of its own.
    CloseListener(g_listener, false);
    // The parent's thread does not exist here: its handle is set aside,
    // neither joined nor detached.
    if (g_listener.thread.joinable()) new std::thread(std::move(g_listener.thread));
}

[[maybe_unused]] const bool g_registered =
    (OnPrefixReset(&ResetOnPrefixSwitch), ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild), true);

// Declared after g_listener and therefore destroyed before it: a std::thread destroyed while still
// joinable would end the program through std::terminate.
struct ListenerAtExit {
    ~ListenerAtExit() { StopBusListener(); }
} g_listenerAtExit;

}  // namespace

// cb must be at least 1, or cb - 1 wraps. With cb = 8, a text of ten characters leaves seven and a
// terminator, and the result is false.
bool SetBusText(char* field, size_t cb, const std::string& text) {
    const size_t n = std::min(text.size(), cb - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
    return n == text.size();
}

void SetBusHandler(BusKind kind, BusHandler handler) {
    if (kind > 0 && kind < kBusKindCount) g_handlers[kind].store(handler);
}

// Takes over replyFd and closes it whether or not the write succeeds. The magic is filled in here,
// so callers may leave it 0.
void ReplyOnBus(int replyFd, const BusReply& reply) {
    if (replyFd < 0) return;
    BusReply r = reply;
    r.magic = kBusReplyMagic;
    WriteWhole(replyFd, &r, sizeof r);
    ::close(replyFd);
}

void ReplyOnBusWith(int replyFd, std::string_view payload) {
    if (replyFd < 0) return;
    if (payload.size() > kBusMaxPayload) payload = payload.substr(0, 0);
    const BusReply r{kBusReplyMagic, kBusDone, payload.size()};
    if (WriteWhole(replyFd, &r, sizeof r)) WriteWhole(replyFd, payload.data(), payload.size());
    ::close(replyFd);
}

bool StartBusListener() {
    std::lock_guard lock(g_mutex);
    if (g_listener.listenFd >= 0) return true;
    Listener l;
    std::string error;
    l.dirFd = OpenRunFolder(&error);
    if (l.dirFd < 0) {
        std::fprintf(stderr, "pm: the system's rendezvous is not used: %s\n", error.c_str());
        return false;
    }
    // The socket is bound under a name no sender looks at and renamed into
    // place once it listens: a sender that found it bound but not yet
    // listening would be refused and take it for a dead process's.
    const std::string name = SocketName(::getpid());
    l.name = "." + name + ".new";
    sockaddr_un addr;
    l.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlinkat(l.dirFd, l.name.c_str(), 0);
    // bind creates the socket file under the umask, so group and others get no access. The mask
    // belongs to the whole process and is put back right after.
    const mode_t mask = ::umask(077);
    const bool bound = l.listenFd >= 0 && Address(l.dirFd, l.name, &addr) &&
                       ::bind(l.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(mask);
    // A socket left by an earlier process of the same pid is replaced.
    if (!bound || ::listen(l.listenFd, 16) != 0 || ::pipe2(l.wakeFd, O_CLOEXEC) != 0 ||
        ::renameat(l.dirFd, l.name.c_str(), l.dirFd, name.c_str()) != 0) {
        std::fprintf(stderr, "pm: the system's rendezvous %s cannot be opened: %s\n", (RunFolderPath() / name).c_str(),
                     std::strerror(errno));
        CloseListener(l, bound);
        return false;
    }
    l.name = name;
    // The thread gets copies of the descriptors and does not read g_listener, so it needs no lock.
    l.thread = std::thread(Listen, l.listenFd, l.wakeFd[0]);
    g_listener = std::move(l);
    return true;
}

void StopBusListener() {
    std::unique_lock lock(g_mutex);
    if (g_listener.listenFd < 0) return;
    const char byte = 0;
    if (::write(g_listener.wakeFd[1], &byte, 1) != 1) {}
    std::thread thread = std::move(g_listener.thread);
    // Released for the join: a handler still running on that thread may need g_mutex, for example
    // through BusListening, and the two would wait for each other.
    lock.unlock();
    if (thread.joinable()) thread.join();
    lock.lock();
    // Closed only once the thread is gone, so it cannot poll a descriptor number that has been
    // reused.
    CloseListener(g_listener, true);
}

bool BusListening() {
    std::lock_guard lock(g_mutex);
    return g_listener.listenFd >= 0;
}

namespace {

// Whether any process may listen on the prefix: a sender does not make the
// folder (nor the prefix) when there is none.
bool AnyoneThere() {
    struct stat st {};
    return ::lstat(RunFolderPath().c_str(), &st) == 0;
}

}  // namespace

int BroadcastOnBus(BusRecord record) {
    record.magic = kBusRecordMagic;
    if (!AnyoneThere()) return 0;
    std::string error;
    const int dirFd = OpenRunFolder(&error);
    if (dirFd < 0) {
        std::fprintf(stderr, "pm: the system's rendezvous is not used: %s\n", error.c_str());
        return 0;
    }
    int taken = 0;
    for (const std::string& name : PeerNames(dirFd)) {
        const int fd = ConnectPeer(dirFd, name);
        if (fd < 0) continue;
        // Counts records written whole, not records handled: no reply is awaited.
        if (WriteWhole(fd, &record, sizeof record)) ++taken;
        ::close(fd);
    }
    ::close(dirFd);
    return taken;
}

namespace {

// One question to one peer: the reply, and its payload when it has one.
bool AskOne(int dirFd, const std::string& name, const BusRecord& record, BusReply* reply,
            std::string* payload = nullptr) {
    const int fd = ConnectPeer(dirFd, name);
    if (fd < 0) return false;
    BusReply r;
    const int timeoutMs = (record.flags & kBusSend) ? kSendReplyMs : kPostReplyMs;
    bool answered =
        WriteWhole(fd, &record, sizeof record) && ReadWhole(fd, &r, sizeof r, timeoutMs) && r.magic == kBusReplyMagic;
    if (answered && payload) {
        payload->clear();
        if (r.status == kBusDone && r.result > 0) {
            answered = r.result <= kBusMaxPayload;
            if (answered) {
                payload->resize(size_t(r.result));
                answered = ReadWhole(fd, payload->data(), payload->size(), timeoutMs);
            }
        }
    }
    ::close(fd);
    // The caller's reply stays untouched unless the whole answer arrived.
    if (answered) *reply = r;
    return answered;
}

}  // namespace

bool AskProcessOnBus(pid_t pid, BusRecord record, BusReply* reply) {
    record.magic = kBusRecordMagic;
    if (!AnyoneThere()) return false;
    std::string error;
    const int dirFd = OpenRunFolder(&error);
    if (dirFd < 0) return false;
    // A question to this process's own pid is not sent and counts as unanswered.
    const bool answered = pid != ::getpid() && AskOne(dirFd, SocketName(pid), record, reply);
    ::close(dirFd);
    return answered;
}

// Peers are asked one after another, and collect runs on the calling thread. The payload view
// points into a local string, so collect must copy what it wants to keep.
void GatherOnBus(BusRecord record, const std::function<void(pid_t, std::string_view)>& collect) {
    record.magic = kBusRecordMagic;
    if (!AnyoneThere()) return;
    std::string error;
    const int dirFd = OpenRunFolder(&error);
    if (dirFd < 0) return;
    for (const std::string& name : PeerNames(dirFd)) {
        BusReply r;
        std::string payload;
        if (AskOne(dirFd, name, record, &r, &payload) && r.status == kBusDone)
            collect(pid_t(std::atol(name.c_str())), payload);
    }
    ::close(dirFd);
}

// True means the bus could be asked, not that anyone took the record: with no taker the status
// stays kBusNoTarget. Peers are asked in turn until one gives another status, and those after it
// do not see the record.
bool AskOnBus(BusRecord record, BusReply* reply, std::string* error) {
    record.magic = kBusRecordMagic;
    *reply = BusReply{0, kBusNoTarget, 0};
    if (!AnyoneThere()) return true;
    const int dirFd = OpenRunFolder(error);
    if (dirFd < 0) return false;
    for (const std::string& name : PeerNames(dirFd)) {
        BusReply r;
        if (AskOne(dirFd, name, record, &r) && r.status != kBusNoTarget) {
            *reply = r;
            break;
        }
    }
    ::close(dirFd);
    return true;
}

std::vector<pid_t> BusPeers() {
    std::vector<pid_t> pids;
    if (!AnyoneThere()) return pids;
    std::string error;
    const int dirFd = OpenRunFolder(&error);
    if (dirFd < 0) return pids;
    // atol stops at the dot, so 1234.sock gives 1234. Nothing connects here, so a socket left by a
    // dead process is still listed.
    for (const std::string& name : PeerNames(dirFd)) pids.push_back(pid_t(std::atol(name.c_str())));
    ::close(dirFd);
    return pids;
}

}  // namespace pm::dos
