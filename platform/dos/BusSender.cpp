// The sending end of the rendezvous. Announcements (lockups, unlocks, new
// backgrounds) go to each peer at once from the announcing thread, through
// connections that never wait; a peer that takes none then (stopped, or
// stuck) gets it from a thread of the sender's own, through a bounded queue
// of its own, or not at all once its deadline has passed. So such a peer
// holds up neither the thread that announced nor the other peers. Questions
// are asked of every peer at once and answered within a deadline.
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "BusSocket.h"
#include "dos/Settings.h"
#include "ModuleStart.h"
#include "dos/SystemBus.h"

namespace pm::dos {
namespace {

constexpr size_t kQueueRecords = 64;      // per peer; announcements come at a person's pace
constexpr int kRetryMs = 5;               // a peer whose queue of connections is full is tried again
constexpr int kSendReplyMs = 600 * 1000;  // a sent message's handling may open a box that waits for the user

// What a BroadcastOnBus waits for: how many peers have the record still to
// take (-1 before it was handed to their queues) and how many took it.
struct Ticket {
    int pending = -1;
    int taken = 0;
};

struct Item {
    BusRecord record;
    BusClock::time_point deadline;
    std::shared_ptr<Ticket> ticket;
};

struct Outbox {
    std::mutex lock;
    std::condition_variable work;                    // for the sending thread: a queue has records, or it is to stop
    std::condition_variable settled;                 // for those who wait until records are taken or skipped
    std::map<std::string, std::deque<Item>> queues;  // by socket name
    std::thread thread;
    bool stopping = false;
};

Outbox g_out;

// With g_out.lock held.
void Settle(Item& item, bool taken) {
    if (item.ticket) {
        --item.ticket->pending;
        if (taken) ++item.ticket->taken;
    }
    g_out.settled.notify_all();
}

bool Idle() {
    for (const auto& [name, queue] : g_out.queues)
        if (!queue.empty()) return false;
    return true;
}

// A full queue makes room: the oldest background goes first, as a newer
// one is behind it; a queue of lockups and unlocks alone has a peer that
// takes nothing, and its oldest is skipped as at its deadline.
void MakeRoom(const std::string& name, std::deque<Item>& queue) {
    auto victim = queue.begin();
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (it->record.kind == kBusBackground) {
            victim = it;
            break;
        }
    if (victim->record.kind != kBusBackground) SayPeerSilent(BusSocketPid(name));
    Settle(*victim, false);
    queue.erase(victim);
}

// Delivers what one peer's queue holds, as far as it takes it now; false
// when it takes nothing more for the moment.
bool DeliverTo(int dirFd, const std::string& name) {
    const pid_t pid = BusSocketPid(name);
    for (;;) {
        Item head;
        {
            std::lock_guard lk(g_out.lock);
            auto& queue = g_out.queues[name];
            if (queue.empty()) return true;
            head = queue.front();
            if (BusMsLeft(head.deadline) == 0) {
                Settle(queue.front(), false);
                queue.pop_front();
                SayPeerSilent(pid);
                continue;
            }
        }
        int fd = -1;
        const BusConnect c = TryBusConnect(dirFd, name, &fd);
        if (c == BusConnect::kAgain) return false;
        // A fresh connection has room for a record; one that does not take
        // it at once is not waited for.
        const bool taken = c == BusConnect::kDone && SendBefore(fd, &head.record, sizeof head.record, BusClock::now());
        if (fd >= 0) ::close(fd);
        std::lock_guard lk(g_out.lock);
        auto& queue = g_out.queues[name];
        if (c == BusConnect::kDone) {
            if (taken) SayPeerAnswered(pid);
            Settle(queue.front(), taken);
            queue.pop_front();
            continue;
        }
        // Gone (or not ours): nothing more goes there.
        for (Item& item : queue) Settle(item, false);
        g_out.queues.erase(name);
        return true;
    }
}

void Deliver() {
    std::unique_lock lk(g_out.lock);
    for (;;) {
        if (Idle())
            g_out.work.wait(lk, [] { return g_out.stopping || !Idle(); });
        else
            g_out.work.wait_for(lk, std::chrono::milliseconds(kRetryMs));
        if (g_out.stopping && Idle()) return;
        std::vector<std::string> names;
        for (auto it = g_out.queues.begin(); it != g_out.queues.end();) {
            if (it->second.empty()) {
                it = g_out.queues.erase(it);
                continue;
            }
            names.push_back(it->first);
            ++it;
        }
        lk.unlock();
        std::string error;
        const int dirFd = AnyoneOnBus() ? OpenBusFolder(&error) : -1;
        for (const std::string& name : names) {
            if (dirFd >= 0) {
                DeliverTo(dirFd, name);
                continue;
            }
            std::lock_guard drop(g_out.lock);
            for (Item& item : g_out.queues[name]) Settle(item, false);
            g_out.queues.erase(name);
        }
        if (dirFd >= 0) ::close(dirFd);
        lk.lock();
    }
}

void WaitUntilIdle(BusClock::time_point deadline) {
    std::unique_lock lk(g_out.lock);
    g_out.settled.wait_until(lk, deadline, [] { return Idle(); });
}

// What was posted is delivered before the process ends, each peer given
// its deadline; then the thread ends.
void StopAtExit() {
    WaitUntilIdle(BusDeadline(kBusAnswerMs + 100));
    std::unique_lock lk(g_out.lock);
    g_out.stopping = true;
    for (auto& [name, queue] : g_out.queues) queue.clear();
    g_out.work.notify_all();
    std::thread thread = std::move(g_out.thread);
    lk.unlock();
    if (thread.joinable()) thread.join();
}

// Queues an item for a peer that did not take it at once; with g_out.lock held.
void Enqueue(const std::string& name, const Item& item) {
    if (g_out.stopping) {
        Item dropped = item;
        Settle(dropped, false);
        return;
    }
    if (!g_out.thread.joinable()) {
        g_out.thread = std::thread(Deliver);
        static const bool atExit = (std::atexit(StopAtExit), true);
        (void)atExit;
    }
    std::deque<Item>& queue = g_out.queues[name];
    if (queue.size() >= kQueueRecords) MakeRoom(name, queue);
    queue.push_back(item);
    g_out.work.notify_all();
}

// Each peer is tried at once from the calling thread, without waiting: a
// live peer takes the record there and then. One that does not, or that
// still has records queued before it, gets it through its queue.
void Post(const BusRecord& record, std::shared_ptr<Ticket> ticket) {
    if (!AnyoneOnBus()) {
        if (ticket) ticket->pending = 0;
        return;
    }
    std::string error;
    const int dirFd = OpenBusFolder(&error);
    if (dirFd < 0) {
        std::fprintf(stderr, "pm: the system's rendezvous is not used: %s\n", error.c_str());
        if (ticket) ticket->pending = 0;
        return;
    }
    Item item{record, BusDeadline(kBusAnswerMs), std::move(ticket)};
    item.record.magic = kBusRecordMagic;
    const std::vector<std::string> names = BusPeerNames(dirFd);
    {
        std::lock_guard lk(g_out.lock);
        if (item.ticket) item.ticket->pending = int(names.size());
    }
    for (const std::string& name : names) {
        {
            std::lock_guard lk(g_out.lock);
            auto it = g_out.queues.find(name);
            if (it != g_out.queues.end() && !it->second.empty()) {
                Enqueue(name, item);
                continue;
            }
        }
        int fd = -1;
        const BusConnect c = TryBusConnect(dirFd, name, &fd);
        const bool taken = c == BusConnect::kDone && SendBefore(fd, &item.record, sizeof item.record, BusClock::now());
        if (fd >= 0) ::close(fd);
        std::lock_guard lk(g_out.lock);
        if (c == BusConnect::kAgain) {
            Enqueue(name, item);
            continue;
        }
        Item settled = item;
        Settle(settled, taken);
        if (taken) SayPeerAnswered(BusSocketPid(name));
    }
    ::close(dirFd);
}

// Records for the peers of one prefix are not sent to another's.
void ResetOnPrefixSwitch() {
    std::lock_guard lk(g_out.lock);
    for (auto& [name, queue] : g_out.queues)
        for (Item& item : queue) Settle(item, false);
    g_out.queues.clear();
}

// A child made by fork has no sending thread and sends nothing of its
// parent's.
void BeforeFork() { g_out.lock.lock(); }
void AfterForkInParent() { g_out.lock.unlock(); }
void AfterForkInChild() {
    g_out.lock.unlock();
    g_out.queues.clear();
    if (g_out.thread.joinable()) new std::thread(std::move(g_out.thread));
}

}  // namespace

void StartBusSender() {
    OnPrefixReset(&ResetOnPrefixSwitch);
    ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
}

namespace {

// One question to one peer, read without waiting on it.
struct Asked {
    std::string name;
    int fd = -1;
    bool gone = false;  // no peer there (its process ended, or it is not ours)
    std::string in;     // what came back so far
    bool finished = false;
    BusAnswer answer;
};

// Takes what arrived; finished once the reply, and the payload it
// announces when one is asked for, are whole, or nothing more can come.
void ReadAnswer(Asked& a, bool payload) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(a.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            a.in.append(buf, size_t(n));
            if (a.in.size() > sizeof(BusReply) + kBusMaxPayload) break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        a.finished = true;  // closed
        break;
    }
    if (a.in.size() < sizeof(BusReply)) return;
    BusReply r;
    std::memcpy(&r, a.in.data(), sizeof r);
    if (r.magic != kBusReplyMagic) {
        a.finished = true;
        return;
    }
    const bool withPayload = payload && r.status == kBusDone && r.result > 0;
    if (withPayload && r.result > kBusMaxPayload) {
        a.finished = true;
        return;
    }
    if (withPayload && a.in.size() < sizeof r + r.result) return;
    a.answer.reply = r;
    if (withPayload) a.answer.payload = a.in.substr(sizeof r, size_t(r.result));
    a.in.erase(0, sizeof r + (withPayload ? size_t(r.result) : 0));
    a.finished = true;
}

// Sends the record to each named peer at once and reads the answers until
// each has answered or the deadline has passed; with untilDone, as soon as
// one answers kBusDone, as the others' answers are not needed then. The
// connections stay open for a caller that reads on (a sent message's
// result); it closes them.
std::vector<Asked> Exchange(int dirFd, const std::vector<std::string>& names, BusRecord record, bool payload,
                            bool untilDone = false) {
    record.magic = kBusRecordMagic;
    const auto deadline = BusDeadline(kBusAnswerMs);
    std::vector<Asked> asked;
    for (const std::string& name : names) {
        Asked a;
        a.name = name;
        a.answer.pid = BusSocketPid(name);
        a.answer.reply.status = kBusNoAnswer;
        asked.push_back(a);
    }
    bool done = false;
    while (!done) {
        bool connecting = false;
        std::vector<pollfd> pfds;
        std::vector<Asked*> reading;
        for (Asked& a : asked) {
            if (a.finished) continue;
            if (a.fd < 0) {
                const BusConnect c = TryBusConnect(dirFd, a.name, &a.fd);
                if (c == BusConnect::kAgain) {
                    connecting = true;
                    continue;
                }
                a.gone = c != BusConnect::kDone;
                if (a.gone || !SendBefore(a.fd, &record, sizeof record, BusClock::now())) {
                    a.finished = true;
                    continue;
                }
            }
            pfds.push_back({a.fd, POLLIN, 0});
            reading.push_back(&a);
        }
        if ((pfds.empty() && !connecting) || BusMsLeft(deadline) == 0) break;
        const int wait = connecting ? std::min(kRetryMs, BusMsLeft(deadline)) : BusMsLeft(deadline);
        if (::poll(pfds.data(), pfds.size(), wait) < 0 && errno != EINTR) break;
        for (size_t i = 0; i < pfds.size(); ++i) {
            if (!pfds[i].revents) continue;
            ReadAnswer(*reading[i], payload);
            done = done || (untilDone && reading[i]->answer.reply.status == kBusDone);
        }
    }
    for (Asked& a : asked) {
        if (a.gone) continue;
        if (a.answer.reply.status == kBusNoAnswer) {
            if (!done) SayPeerSilent(a.answer.pid);
        } else {
            SayPeerAnswered(a.answer.pid);
        }
    }
    return asked;
}

void CloseAll(std::vector<Asked>& asked) {
    for (Asked& a : asked)
        if (a.fd >= 0) ::close(a.fd);
}

// The result that follows a sent message's kBusTaken.
bool ReadResult(Asked& a, BusReply* reply) {
    while (a.in.size() < sizeof(BusReply)) {
        char buf[sizeof(BusReply)];
        if (!ReadBefore(a.fd, buf, 1, BusDeadline(kSendReplyMs))) return false;
        a.in.push_back(buf[0]);
    }
    std::memcpy(reply, a.in.data(), sizeof *reply);
    return reply->magic == kBusReplyMagic;
}

// One question to one peer; false when it did not answer in time, with
// *gone set when there was no peer there at all. A sent message's first
// answer kBusTaken is followed by its result, which is waited for.
bool AskOne(int dirFd, const std::string& name, const BusRecord& record, BusReply* reply, bool* gone = nullptr) {
    std::vector<Asked> asked = Exchange(dirFd, {name}, record, false);
    if (gone) *gone = asked[0].gone;
    bool answered = !asked[0].gone && asked[0].answer.reply.status != kBusNoAnswer;
    *reply = asked[0].answer.reply;
    if (answered && reply->status == kBusTaken) answered = ReadResult(asked[0], reply);
    CloseAll(asked);
    return answered;
}

}  // namespace

void PostOnBus(BusRecord record) { Post(record, nullptr); }

int BroadcastOnBus(BusRecord record) {
    auto ticket = std::make_shared<Ticket>();
    Post(record, ticket);
    std::unique_lock lk(g_out.lock);
    g_out.settled.wait_until(lk, BusDeadline(kBusAnswerMs + 100), [&] { return ticket->pending == 0; });
    return ticket->taken;
}

void FlushBus() { WaitUntilIdle(BusDeadline(kBusAnswerMs + 100)); }

bool GatherOnBus(BusRecord record, std::vector<BusAnswer>* answers, std::string* error) {
    answers->clear();
    if (!AnyoneOnBus()) return true;
    std::string reason;
    const int dirFd = OpenBusFolder(&reason);
    if (dirFd < 0) {
        if (error) *error = reason;
        return false;
    }
    std::vector<Asked> asked = Exchange(dirFd, BusPeerNames(dirFd), record, true);
    ::close(dirFd);
    CloseAll(asked);
    for (Asked& a : asked)
        if (!a.gone) answers->push_back(std::move(a.answer));
    return true;
}

bool AskProcessOnBus(pid_t pid, BusRecord record, BusReply* reply) {
    if (pid == ::getpid() || !AnyoneOnBus()) return false;
    std::string error;
    const int dirFd = OpenBusFolder(&error);
    if (dirFd < 0) return false;
    const bool answered = AskOne(dirFd, BusSocketName(pid), record, reply);
    ::close(dirFd);
    return answered;
}

bool AskOnBus(BusRecord record, BusReply* reply, std::string* error) {
    *reply = BusReply{0, kBusNoTarget, 0};
    if (!AnyoneOnBus()) return true;
    const int dirFd = OpenBusFolder(error);
    if (dirFd < 0) return false;
    const std::vector<std::string> names = BusPeerNames(dirFd);
    // One peer alone is sent the message at once: it answers for its
    // program itself, as it does to the question.
    if (names.size() == 1) {
        BusReply r;
        bool gone = false;
        if (AskOne(dirFd, names[0], record, &r, &gone))
            *reply = r;
        else if (!gone)
            reply->status = kBusNoAnswer;
        ::close(dirFd);
        return true;
    }
    BusRecord find;
    find.kind = kBusFindProgram;
    std::memcpy(find.title, record.title, sizeof find.title);
    std::vector<Asked> asked = Exchange(dirFd, names, find, false, true);
    ::close(dirFd);
    CloseAll(asked);
    bool starting = false, silent = false;
    for (const Asked& a : asked) {
        if (a.gone) continue;
        starting = starting || a.answer.reply.status == kBusStarting;
        silent = silent || a.answer.reply.status == kBusNoAnswer;
    }
    for (const Asked& a : asked) {
        if (a.gone || a.answer.reply.status != kBusDone) continue;
        BusReply r;
        if (!AskProcessOnBus(a.answer.pid, record, &r)) {
            silent = true;
            continue;
        }
        // It no longer has the program, or not yet: another may.
        if (r.status == kBusNoTarget || r.status == kBusStarting) {
            starting = starting || r.status == kBusStarting;
            continue;
        }
        *reply = r;
        return true;
    }
    if (starting)
        reply->status = kBusStarting;
    else if (silent)
        reply->status = kBusNoAnswer;
    return true;
}

}  // namespace pm::dos
