// The system's rendezvous: what listening costs a process at start-up, what
// announcing an event (a lockup) to the other processes on the prefix
// costs, and what a message to a program in another process (`tamrind
// /NEXT`) costs; each between live processes, and beside a peer that takes
// nothing (its queue of connections full, as a stopped process's is).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/RunFolder.h"
#include "dos/Settings.h"
#include "dos/SystemBus.h"

namespace {

namespace fs = std::filesystem;

struct Prefix {
    fs::path root;
    Prefix() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "pmbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        pm::dos::SetPrefixForTesting(root);
    }
    ~Prefix() {
        pm::dos::SetPrefixForTesting({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void Drop(const pm::dos::BusRecord&, pid_t, int fd) { ::close(fd); }
void AnswerDone(const pm::dos::BusRecord&, pid_t, int fd) { pm::dos::ReplyOnBus(fd, {0, pm::dos::kBusDone, 0}); }
void AnswerNone(const pm::dos::BusRecord&, pid_t, int fd) { pm::dos::ReplyOnBus(fd, {0, pm::dos::kBusNoTarget, 0}); }

// Listeners in child processes, each taking every record and dropping it.
struct Peers {
    std::vector<pid_t> pids;
    int stop[2] = {-1, -1};
    explicit Peers(int n) {
        if (::pipe(stop) != 0) std::abort();
        for (int i = 0; i < n; ++i) {
            int ready[2];
            if (::pipe(ready) != 0) std::abort();
            const pid_t pid = ::fork();
            if (pid == 0) {
                pm::dos::SetBusHandler(pm::dos::kBusLockup, Drop);
                // The first peer runs the program the messages are for; the others have none.
                pm::dos::SetBusHandler(pm::dos::kBusFindProgram, i == 0 ? AnswerDone : AnswerNone);
                pm::dos::SetBusHandler(pm::dos::kBusProgram, i == 0 ? AnswerDone : AnswerNone);
                const bool ok = pm::dos::StartBusListener();
                if (::write(ready[1], ok ? "r" : "f", 1) != 1) ::_exit(1);
                char byte;
                ::close(stop[1]);
                if (::read(stop[0], &byte, 1) < 0) {}
                ::_exit(0);
            }
            char byte = 0;
            if (::read(ready[0], &byte, 1) != 1 || byte != 'r') std::abort();
            ::close(ready[0]);
            ::close(ready[1]);
            pids.push_back(pid);
        }
    }
    ~Peers() {
        ::close(stop[1]);
        for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
        ::close(stop[0]);
    }
};

// What a process's start pays: the folder checked, the socket bound, the thread started.
void BM_StartListening(benchmark::State& state) {
    Prefix prefix;
    for (auto _ : state) {
        if (!pm::dos::StartBusListener()) state.SkipWithError("cannot listen");
        state.PauseTiming();
        pm::dos::StopBusListener();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartListening)->Unit(benchmark::kMicrosecond);

void BM_StopListening(benchmark::State& state) {
    Prefix prefix;
    for (auto _ : state) {
        state.PauseTiming();
        if (!pm::dos::StartBusListener()) state.SkipWithError("cannot listen");
        state.ResumeTiming();
        pm::dos::StopBusListener();
    }
}
BENCHMARK(BM_StopListening)->Unit(benchmark::kMicrosecond);

void BM_AnnounceToPeers(benchmark::State& state) {
    Prefix prefix;
    // Declared after the prefix, so it is destroyed first: the children are gone before their
    // folder is removed.
    Peers peers(int(state.range(0)));
    pm::dos::BusRecord record;
    record.kind = pm::dos::kBusLockup;
    // The result must equal the number of peers forked; with 0 peers it must be 0, which times the
    // call with nobody to reach.
    for (auto _ : state)
        if (pm::dos::BroadcastOnBus(record) != state.range(0)) state.SkipWithError("a peer did not take it");
}
BENCHMARK(BM_AnnounceToPeers)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// A peer of the folder that takes nothing: a socket whose queue of
// connections is full and which accepts none.
struct StalledPeer {
    int fd = -1;
    std::vector<int> fillers;
    StalledPeer() {
        std::string error;
        if (!pm::dos::CheckRunFolder(&error)) std::abort();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (pm::dos::RunFolderPath() / "999999.sock").c_str());
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 0) != 0) std::abort();
        for (;;) {
            const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(c);
                break;
            }
            fillers.push_back(c);
        }
    }
    ~StalledPeer() {
        for (int c : fillers) ::close(c);
        ::close(fd);
    }
};

// What the announcing thread pays when one peer takes nothing and one
// takes everything: the live one gets it at once, the stalled one's queue
// keeps it for its deadline.
void BM_AnnounceBesideAStalledPeer(benchmark::State& state) {
    Prefix prefix;
    Peers peers(1);
    StalledPeer stalled;
    pm::dos::BusRecord record;
    record.kind = pm::dos::kBusLockup;
    for (auto _ : state) pm::dos::PostOnBus(record);
}
BENCHMARK(BM_AnnounceBesideAStalledPeer)->Unit(benchmark::kMicrosecond);

// A posted message for the program that the first live peer runs, as
// `tamrind /NEXT` sends it: the question to every peer, then the message to
// that one; each answer must be the status expected.
void AskProgram(benchmark::State& state, pm::dos::BusStatus expected) {
    pm::dos::BusRecord record;
    record.kind = pm::dos::kBusProgram;
    std::snprintf(record.title, sizeof record.title, "%s", "Program");
    for (auto _ : state) {
        pm::dos::BusReply reply;
        std::string error;
        if (!pm::dos::AskOnBus(record, &reply, &error) || reply.status != expected)
            state.SkipWithError("the answer is not the one expected");
    }
}

// With n live peers.
void BM_MessageToProgram(benchmark::State& state) {
    Prefix prefix;
    Peers peers(int(state.range(0)));
    AskProgram(state, pm::dos::kBusDone);
}
BENCHMARK(BM_MessageToProgram)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// Beside a peer that takes nothing: answered by the live one without
// waiting for the stalled one.
void BM_MessageToProgramBesideAStalledPeer(benchmark::State& state) {
    Prefix prefix;
    Peers peers(1);
    StalledPeer stalled;
    AskProgram(state, pm::dos::kBusDone);
}
BENCHMARK(BM_MessageToProgramBesideAStalledPeer)->Unit(benchmark::kMicrosecond);

// With the stalled peer alone, the answer comes at the deadline: it cannot be reached.
void BM_MessageToAStalledProgram(benchmark::State& state) {
    Prefix prefix;
    StalledPeer stalled;
    AskProgram(state, pm::dos::kBusNoAnswer);
}
BENCHMARK(BM_MessageToAStalledProgram)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
