// Start-up to the first idle loop and back out: whole runs of the built
// program on the headless display, in a prepared prefix, with a script that
// quits at the first idle point.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Prefix {
    fs::path root;
    Prefix() {
        std::string pattern = (fs::temp_directory_path() / "tamrind-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        std::ofstream(root / "first.pms") << "expect-window 407\nclick 407/1\nquit\n";
        std::ofstream(root / "quit.pms") << "quit\n";
        // The first run lays the prefix out and stores the profile path.
        Run("first.pms");
    }
    ~Prefix() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    int Run(const char* script) const {
        const std::string command = "cd '" + root.string() + "' && PM_PREFIX='" + root.string() + "' PM_SCRIPT='" +
                                    (root / script).string() + "' '" TAMRIND_BUILD_DIR "/tamrind' >/dev/null 2>&1";
        return std::system(command.c_str());
    }
};

void BM_StartAndQuit(benchmark::State& state) {
    Prefix prefix;
    for (auto _ : state)
        if (prefix.Run("quit.pms") != 0) state.SkipWithError("tamrind failed");
}
BENCHMARK(BM_StartAndQuit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
