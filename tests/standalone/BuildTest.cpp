// The stand-alone executable has nothing of the hook library or the desktop
// lookup: not among its load-time dependencies, not among its symbols, and
// not loaded while it runs, in process or as a program of its own.
#include <sys/wait.h>

#include <cstdio>

#include "StandaloneEnv.h"
#include "support/RunBuilt.h"

namespace pm::test {
namespace {

const std::string kBuildDir = TAMRIND_BUILD_DIR;

// What a shell command prints on its standard output; its exit status in *pStatus.
std::string Capture(const std::string& command, int* pStatus = nullptr) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "(popen failed)";
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    if (pStatus) *pStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(StandaloneExecutable, NeedsNoHookLibraryAtLoadTime) {
    int status = -1;
    const std::string needed = Capture("readelf -d '" + kBuildDir + "/tamrind-standalone' | grep NEEDED", &status);
    ASSERT_EQ(status, 0) << "readelf found no NEEDED entries";
    EXPECT_TRUE(Has(needed, "[libpm.so]")) << needed;
    EXPECT_FALSE(Has(needed, "tamhook")) << needed;
}

// The program's own entry is among its symbols; the desktop lookup and the
// hook's entry are not, defined or undefined.
TEST(StandaloneExecutable, HasNoDesktopLookupAndNoHookSymbol) {
    int status = -1;
    const std::string symbols = Capture("nm -C '" + kBuildDir + "/tamrind-standalone'", &status);
    ASSERT_EQ(status, 0) << "nm failed";
    EXPECT_TRUE(Has(symbols, "TamrindMain")) << "the symbol table lists no TamrindMain";
    for (const char* name : {"QueryDesktopTitle", "WPSHook"}) EXPECT_FALSE(Has(symbols, name)) << name;
}

// In process: while the program runs no hook library is mapped and the
// platform's module table holds no TAMHOOK; the program's lockup works all
// the same.
TEST(StandaloneExecutable, RunsWithoutLoadingTheHookLibrary) {
    StandaloneEnv env;
    env.Store({});
    std::string maps;
    APIRET rcModule = NO_ERROR;
    AppScript script;
    script.Do([] { Post(IDM_LOCKUP, 0); })
        .Do([&] {
            EXPECT_TRUE(pm::wp::IsLocked());
            pm::wp::Unlock();
            maps = pm::test::ReadFile("/proc/self/maps");
            HMODULE hmod = NULLHANDLE;
            rcModule = DosQueryModuleHandle("TAMHOOK", &hmod);
        })
        .Quit();
    env.Run(script);
    EXPECT_TRUE(Has(maps, "libpm.so")) << "the platform library is not in the maps";
    EXPECT_FALSE(Has(maps, "libtamhook")) << maps;
    EXPECT_NE(rcModule, (APIRET)NO_ERROR);
}

// As a process: the dynamic loader's account of a whole run names every
// library it loads, at start or later. The full build is the control.
TEST(StandaloneExecutable, ProcessRunLoadsNoHookLibrary) {
    const struct {
        const char* program;
        bool fHook;
    } cases[] = {{"tamrind-standalone", false}, {"tamrind", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        pm::test::TempPrefix prefix;
        PrfWriteProfileString(HINI_USERPROFILE, "Tamrind:Profile", "Profile Path Information", "C:\\OS2\\TAMRIND.INI");
        WriteDesktopEntries();
        pm::dos::SetPrefixForTesting(prefix.Root());  // the program reads the profiles from disk
        pm::test::WriteFile(prefix.Root() / "run.pms", "expect-window 400\nrightclick 400/402\nmenu Lockup\nquit\n");
        const fs::path log = prefix.Root() / "ld.log";
        const pm::test::RunOutcome run =
            pm::test::RunBuilt({.program = c.program,
                                .prefix = prefix.Root(),
                                .script = prefix.Root() / "run.pms",
                                .env = {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + log.string()}});
        EXPECT_EQ(run.status, 0) << run.output;
        std::string loaded;
        for (const auto& entry : fs::directory_iterator(prefix.Root()))
            if (entry.path().filename().string().rfind("ld.log", 0) == 0) loaded += pm::test::ReadFile(entry.path());
        EXPECT_TRUE(Has(loaded, "libpm.so")) << "the loader's account names no libpm.so";
        EXPECT_EQ(Has(loaded, "libtamhook"), c.fHook);
    }
}

}  // namespace
}  // namespace pm::test
