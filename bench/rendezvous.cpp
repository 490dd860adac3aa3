// The system's rendezvous: what listening costs a process at start-up, and
// what announcing an event to the other processes on the prefix costs.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/Settings.h"
#include "dos/SystemBus.h"

namespace {

namespace fs = std::filesystem;

struct Prefix {
    fs::path root;
    Prefix() {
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
    Peers peers(int(state.range(0)));
    pm::dos::BusRecord record;
    record.kind = pm::dos::kBusLockup;
    for (auto _ : state)
        if (pm::dos::BroadcastOnBus(record) != state.range(0)) state.SkipWithError("a peer did not take it");
}
BENCHMARK(BM_AnnounceToPeers)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
