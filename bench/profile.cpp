// A profile of about 100 KB, shared between processes: what one write and one
// query cost, and what the lock and the re-reading of a file another process
// changed add to them. Each "other process" change is made through a second
// ProfileFile on the same host file, which is what another process is to
// this one: its own content, its own lock descriptor.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/AtomicFile.h"
#include "dos/Prefix.h"
#include "dos/Settings.h"
#include "os2.h"
#include "prf/ProfileFile.h"
#include "prf/ProfileLock.h"

namespace {

namespace fs = std::filesystem;
using pm::prf::ProfileFile;

constexpr int kApps = 10;
constexpr int kKeysPerApp = 100;
constexpr size_t kValueSize = 80;

struct Session {
    fs::path root;
    fs::path file;
    HINI hini = NULLHANDLE;

    Session() {
        std::string pattern = (fs::temp_directory_path() / "tamrind-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        pm::dos::SetPrefixForTesting(root);
        if (!pm::dos::EnsurePrefix()) std::abort();
        file = root / "drive_c" / "BENCH.INI";
        pm::prf::ProfileData data;
        const std::vector<uint8_t> value(kValueSize, 'v');
        for (int a = 0; a < kApps; ++a)
            for (int k = 0; k < kKeysPerApp; ++k)
                data.Set("Application " + std::to_string(a), "Key " + std::to_string(k), value);
        if (pm::dos::WriteFileAtomic(file, pm::prf::SerializeProfile(data))) std::abort();
        hini = PrfOpenProfile(NULLHANDLE, "C:\\BENCH.INI");
        if (!hini) std::abort();
    }
    ~Session() {
        PrfCloseProfile(hini);
        pm::dos::SetPrefixForTesting({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    size_t FileSize() const { return static_cast<size_t>(fs::file_size(file)); }
};

// The other process: its own copy of the file, writing outside the timing.
class AnotherProcess {
public:
    AnotherProcess(benchmark::State& state, const fs::path& file) : state_(state), file_(file) {
        if (file_.Load(false) != ProfileFile::Status::Ok) state_.SkipWithError("the other copy cannot load");
    }
    void Write() {
        state_.PauseTiming();
        const uint8_t byte = static_cast<uint8_t>(n_++);
        if (file_.Write("Other", "Key", {&byte, 1})) state_.SkipWithError("the other write failed");
        state_.ResumeTiming();
    }

private:
    benchmark::State& state_;
    ProfileFile file_;
    unsigned n_ = 0;
};

Session& TheSession() {
    static Session session;
    return session;
}

// A key written again, nobody else changing the file: lock, one stat, the
// change, the atomic save (with its fsync), the stamp of the new file.
void BM_WriteUnchangedFile(benchmark::State& state) {
    Session& s = TheSession();
    int n = 0;
    for (auto _ : state) {
        const std::string value = std::to_string(n++);
        if (!PrfWriteProfileString(s.hini, "Application 5", "Key 50", value.c_str()))
            state.SkipWithError("the write failed");
    }
    state.counters["profile_kb"] = double(s.FileSize()) / 1024;
}
BENCHMARK(BM_WriteUnchangedFile)->Unit(benchmark::kMicrosecond);

// The same write when another process wrote the file just before: the file
// is read and parsed anew under the lock first.
void BM_WriteAfterAnotherProcess(benchmark::State& state) {
    Session& s = TheSession();
    AnotherProcess other(state, s.file);
    int n = 0;
    for (auto _ : state) {
        other.Write();
        const std::string value = std::to_string(n++);
        if (!PrfWriteProfileString(s.hini, "Application 5", "Key 50", value.c_str()))
            state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_WriteAfterAnotherProcess)->Unit(benchmark::kMicrosecond);

// The save alone, as every write made it before profiles were shared: the
// packed image and the atomic replacement, no lock and no stat.
void BM_SaveAlone(benchmark::State& state) {
    Session& s = TheSession();
    ProfileFile reader(s.file);
    if (reader.Load(false) != ProfileFile::Status::Ok) state.SkipWithError("cannot load");
    const pm::prf::ProfileData data = reader.Data();
    const fs::path copy = s.root / "drive_c" / "COPY.INI";
    for (auto _ : state) {
        pm::prf::ProfileData next = data;
        const uint8_t byte = 'y';
        next.Set("Application 5", "Key 50", {&byte, 1});
        if (pm::dos::WriteFileAtomic(copy, pm::prf::SerializeProfile(next))) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveAlone)->Unit(benchmark::kMicrosecond);

// The lock alone: open the lock file, flock, check it is the named one, close.
void BM_LockAndRelease(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        pm::prf::ProfileLock lock;
        if (lock.Acquire(s.file)) state.SkipWithError("the lock failed");
    }
}
BENCHMARK(BM_LockAndRelease)->Unit(benchmark::kMicrosecond);

// A query of a file nobody changed: the stat that finds it unchanged and
// the lookup.
void BM_QueryUnchangedFile(benchmark::State& state) {
    Session& s = TheSession();
    char buf[128];
    for (auto _ : state)
        if (!PrfQueryProfileString(s.hini, "Application 9", "Key 99", nullptr, buf, sizeof buf))
            state.SkipWithError("the query failed");
}
BENCHMARK(BM_QueryUnchangedFile)->Unit(benchmark::kMicrosecond);

// A query after another process changed the file: read and parsed anew.
void BM_QueryAfterAnotherProcess(benchmark::State& state) {
    Session& s = TheSession();
    AnotherProcess other(state, s.file);
    char buf[128];
    for (auto _ : state) {
        other.Write();
        if (!PrfQueryProfileString(s.hini, "Application 9", "Key 99", nullptr, buf, sizeof buf))
            state.SkipWithError("the query failed");
    }
}
BENCHMARK(BM_QueryAfterAnotherProcess)->Unit(benchmark::kMicrosecond);

// Writers side by side: state.range(0) processes each write 20 keys of their
// own into one small profile at the same time, so nearly every write waits
// for the lock. The time is that of all the writes, from the first start to
// the last end; per write it is the time over writes.
void BM_WritersSideBySide(benchmark::State& state) {
    Session& s = TheSession();
    const int writers = static_cast<int>(state.range(0));
    constexpr int kWrites = 20;
    const fs::path small = s.root / "drive_c" / "SIDE.INI";
    int round = 0;
    for (auto _ : state) {
        std::vector<pid_t> pids;
        // Each round writes values of its own: a write of the value a key
        // already has changes nothing and is not saved.
        const uint8_t byte = uint8_t('a' + round++ % 26);
        for (int w = 0; w < writers; ++w) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ProfileFile file(small);
                if (file.Load(true) != ProfileFile::Status::Ok) ::_exit(1);
                for (int i = 0; i < kWrites; ++i)
                    if (file.Write("Writer " + std::to_string(w), "Key " + std::to_string(i), {&byte, 1})) ::_exit(1);
                ::_exit(0);
            }
            pids.push_back(pid);
        }
        for (pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("a writer failed");
        }
    }
    state.counters["per write"] = benchmark::Counter(
        double(writers * kWrites), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WritersSideBySide)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
