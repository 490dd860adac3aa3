// The listening end of the rendezvous: one thread takes the connections of
// every sender at once, reads each one's record without waiting on any of
// them, checks it and hands it to the handler of its kind.
#include "dos/SystemBus.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "BusSocket.h"
#include "RunFolder.h"
#include "dos/Settings.h"
#include "ModuleStart.h"

namespace pm::dos {
namespace {

constexpr int kRecordTimeoutMs = 2000;  // a peer that has connected sends its record at once
constexpr size_t kMaxIncoming = 64;     // records read at once; more connections wait in the socket's queue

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

// A connection whose record is being read.
struct Incoming {
    int fd = -1;
    pid_t pid = 0;
    BusClock::time_point deadline;
    BusRecord record;
    char more = 0;  // read with the record: a byte past it makes it too long
    size_t got = 0;
};
static_assert(offsetof(Incoming, more) == offsetof(Incoming, record) + sizeof(BusRecord),
              "the byte past a record is read in the same call");

// Why a whole record is refused; "" when it is one to hand on.
std::string Fault(const BusRecord& r) {
    if (r.magic != kBusRecordMagic) return "it does not begin as a record does";
    if (r.kind == 0 || r.kind >= kBusKindCount) return "kind " + std::to_string(r.kind) + " is unknown";
    if (r.flags & ~kBusKnownFlags) return "flags " + std::to_string(r.flags) + " are unknown";
    if (!std::memchr(r.title, 0, sizeof r.title)) return "its title does not end in its field";
    if (!std::memchr(r.text, 0, sizeof r.text)) return "its text does not end in its field";
    return "";
}

void HandOn(Incoming& in) {
    const std::string fault = Fault(in.record);
    if (!fault.empty()) {
        RefuseBusRecord(in.pid, fault);
        ::close(in.fd);
        return;
    }
    const BusHandler handler = g_handlers[in.record.kind].load();
    if (!handler) {
        ReplyOnBus(in.fd, BusReply{0, kBusNoTarget, 0});
        return;
    }
    handler(in.record, in.pid, in.fd);
}

// Reads what the connection has; true once it is done with (handed on,
// refused or closed).
bool ReadSome(Incoming& in) {
    auto* data = reinterpret_cast<char*>(&in.record);
    for (;;) {
        const ssize_t n = ::recv(in.fd, data + in.got, sizeof in.record + 1 - in.got, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n <= 0) {
            if (in.got > 0)
                RefuseBusRecord(in.pid,
                                std::to_string(in.got) + " bytes, not a record of " + std::to_string(sizeof in.record));
            ::close(in.fd);
            return true;
        }
        in.got += size_t(n);
        if (in.got < sizeof in.record) continue;
        if (in.got > sizeof in.record) {
            RefuseBusRecord(in.pid, "more than a record of " + std::to_string(sizeof in.record) + " bytes");
            ::close(in.fd);
        } else {
            HandOn(in);
        }
        return true;
    }
}

void Accept(int listenFd, std::vector<Incoming>& incoming) {
    while (incoming.size() < kMaxIncoming) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        Incoming in;
        in.fd = fd;
        // A record is taken only from our own user.
        if (!SameBusUser(fd, "a process", &in.pid)) {
            ::close(fd);
            continue;
        }
        in.deadline = BusDeadline(kRecordTimeoutMs);
        // A sender writes its record as it connects: it is usually there already.
        if (!ReadSome(in)) incoming.push_back(in);
    }
}

void Listen(int listenFd, int wakeFd) {
    std::vector<Incoming> incoming;
    std::vector<pollfd> pfds;
    for (;;) {
        pfds.assign({{listenFd, short(incoming.size() < kMaxIncoming ? POLLIN : 0), 0}, {wakeFd, POLLIN, 0}});
        int timeoutMs = -1;
        for (const Incoming& in : incoming) {
            pfds.push_back({in.fd, POLLIN, 0});
            timeoutMs = timeoutMs < 0 ? BusMsLeft(in.deadline) : std::min(timeoutMs, BusMsLeft(in.deadline));
        }
        if (::poll(pfds.data(), pfds.size(), timeoutMs) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (pfds[1].revents) break;
        std::vector<Incoming> still;
        for (size_t i = 0; i < incoming.size(); ++i) {
            Incoming& in = incoming[i];
            if (pfds[i + 2].revents && ReadSome(in)) continue;
            if (BusMsLeft(in.deadline) == 0) {
                RefuseBusRecord(in.pid, "no whole record within " + std::to_string(kRecordTimeoutMs) + " ms (" +
                                            std::to_string(in.got) + " bytes)");
                ::close(in.fd);
                continue;
            }
            still.push_back(in);
        }
        incoming.swap(still);
        if (pfds[0].revents & POLLIN) Accept(listenFd, incoming);
    }
    for (const Incoming& in : incoming) ::close(in.fd);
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

}  // namespace

void StartSystemBus() {
    OnPrefixReset(&ResetOnPrefixSwitch);
    ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
}

namespace {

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

void RefuseBusRecord(pid_t sender, const std::string& why) {
    std::fprintf(stderr, "pm: the system's rendezvous refused a record from pid %d: %s\n", int(sender), why.c_str());
}

void SetBusHandler(BusKind kind, BusHandler handler) {
    if (kind > 0 && kind < kBusKindCount) g_handlers[kind].store(handler);
}

void AnswerOnBus(int replyFd, const BusReply& reply) {
    if (replyFd < 0) return;
    BusReply r = reply;
    r.magic = kBusReplyMagic;
    SendBefore(replyFd, &r, sizeof r, BusDeadline(kBusAnswerMs));
}

void ReplyOnBus(int replyFd, const BusReply& reply) {
    if (replyFd < 0) return;
    AnswerOnBus(replyFd, reply);
    ::close(replyFd);
}

bool AskerGone(int replyFd) {
    pollfd pfd{replyFd, POLLRDHUP, 0};
    return ::poll(&pfd, 1, 0) == 1 && (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

void ReplyOnBusWith(int replyFd, std::string_view payload) {
    if (replyFd < 0) return;
    if (payload.size() > kBusMaxPayload) payload = payload.substr(0, 0);
    const BusReply r{kBusReplyMagic, kBusDone, payload.size()};
    const auto deadline = BusDeadline(kBusAnswerMs);
    if (SendBefore(replyFd, &r, sizeof r, deadline)) SendBefore(replyFd, payload.data(), payload.size(), deadline);
    ::close(replyFd);
}

bool StartBusListener() {
    std::lock_guard lock(g_mutex);
    if (g_listener.listenFd >= 0) return true;
    Listener l;
    std::string error;
    l.dirFd = OpenBusFolder(&error);
    if (l.dirFd < 0) {
        std::fprintf(stderr, "pm: the system's rendezvous is not used: %s\n", error.c_str());
        return false;
    }
    // The socket is bound under a name no sender looks at and renamed into
    // place once it listens: a sender that found it bound but not yet
    // listening would be refused and take it for a dead process's.
    const std::string name = BusSocketName(::getpid());
    l.name = "." + name + ".new";
    sockaddr_un addr;
    l.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::unlinkat(l.dirFd, l.name.c_str(), 0);
    const mode_t mask = ::umask(077);
    const bool bound = l.listenFd >= 0 && BusAddress(l.dirFd, l.name, &addr) &&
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

std::vector<pid_t> BusPeers() {
    std::vector<pid_t> pids;
    if (!AnyoneOnBus()) return pids;
    std::string error;
    const int dirFd = OpenBusFolder(&error);
    if (dirFd < 0) return pids;
    for (const std::string& name : BusPeerNames(dirFd)) pids.push_back(BusSocketPid(name));
    ::close(dirFd);
    return pids;
}

}  // namespace pm::dos
