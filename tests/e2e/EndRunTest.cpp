// The built program ended from outside, as a user's session ends it: Ctrl+C
// at the terminal, kill, the terminal closing; and a file-size limit that
// makes a copy fail. Each run is a process on the headless display with a
// script, in a prefix of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "bitmaps/BitmapEnv.h"
#include "os2.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/Windows.h"

namespace {

using pm::test::kMainList;
using pm::test::kMainPathField;
using pm::test::kProfilePathDialog;
using pm::test::ProfilePathItem;

namespace fs = std::filesystem;

// The program as a child process; a test that fails early kills it.
struct Program {
    pid_t pid = -1;
    fs::path output;

    ~Program() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Starts build/tamrind in work with the prefix and the script; with a
    // file-size limit in bytes, and a limit of open files, when given.
    bool Start(const fs::path& prefix, const fs::path& script, const fs::path& work, rlim_t fileSizeLimit = 0,
               rlim_t openFilesLimit = 0) {
        output = prefix / "run.out";
        const std::string program = std::string(TAMRIND_BUILD_DIR) + "/tamrind";
        pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            if (fileSizeLimit) {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (openFilesLimit) {
                const rlimit limit{openFilesLimit, openFilesLimit};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            if (::chdir(work.c_str()) != 0) ::_exit(126);
            ::setenv("PM_PREFIX", prefix.c_str(), 1);
            ::setenv("PM_DISPLAY", "headless", 1);
            ::setenv("PM_SCRIPT", script.c_str(), 1);
            if (!std::freopen(output.c_str(), "w", stderr) || !std::freopen(output.c_str(), "a", stdout)) ::_exit(126);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return true;
    }

    // Waits until the file exists while the program runs; false if the
    // program ended first or a minute went by.
    bool WaitForFile(const fs::path& file) {
        for (int i = 0; i < 600; ++i) {
            if (fs::exists(file)) return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // "exit N" or "signal N", once the program has ended (within a minute).
    std::string Wait() {
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                         : "signal " + std::to_string(WTERMSIG(status));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "still running";
    }

    std::string Output() const { return pm::test::ReadFile(output); }
};

// The names in a folder.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// The stored settings block of the program's own profile, as bytes.
std::string StoredSettings() {
    const HINI hini = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TAMRIND.INI");
    if (!hini) return {};
    char block[1024] = {};
    ULONG cb = sizeof block;
    const BOOL ok = PrfQueryProfileData(hini, "Tamrind", "User Profile Information", block, &cb);
    PrfCloseProfile(hini);
    return ok ? std::string(block, cb) : std::string();
}

bool MainWindowPositionStored() {
    ULONG cb = 0;
    return PrfQueryProfileSize(HINI_USERPROFILE, "Tamrind:SavePos", "Main Window", &cb) && cb > 0;
}

// A bitmap folder typed into the path field (kept only in memory until the
// program saves at its end), then the marker file.
std::string ListingUpToTheMarker(const fs::path& marker) {
    return "click " + kMainPathField +
           "\n"
           "key End\n"
           "key Shift+Home\n"
           "type C:\\OS2\\BITMAP\\R*.BMP\n"
           "key Enter\n"
           "screenshot " +
           marker.string() + "\n";
}

// The same after the first start's dialog.
std::string ScriptUpToTheMarker(const fs::path& marker) {
    return "expect-window " + kProfilePathDialog + "\nclick " + ProfilePathItem(DID_OK) + "\n" +
           ListingUpToTheMarker(marker);
}

// A first run lays the system out and accepts the offered profile path.
void FirstRun(const fs::path& prefix, const fs::path& work) {
    pm::test::WriteFile(prefix / "first.pms",
                        "expect-window " + kProfilePathDialog + "\nclick " + ProfilePathItem(DID_OK) + "\nquit\n");
    Program first;
    ASSERT_TRUE(first.Start(prefix, prefix / "first.pms", work));
    ASSERT_EQ(first.Wait(), "exit 0") << first.Output();
}

TEST(EndRun, EndingSignalsSaveTheSettingsAsClosingTheWindowDoes) {
    const struct {
        int sig;
        const char* what;
    } cases[] = {
        {SIGINT, "Ctrl+C at the terminal"},
        {SIGTERM, "kill, or the host session ending"},
        {SIGHUP, "the terminal closing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pm::test::TempPrefix prefix;
        const fs::path work = prefix.Root() / "work";
        fs::create_directories(work);
        const fs::path marker = prefix.Root() / "ready.png";
        pm::test::WriteFile(prefix.Root() / "end.pms", ScriptUpToTheMarker(marker) + "hold\n");

        Program program;
        ASSERT_TRUE(program.Start(prefix.Root(), prefix.Root() / "end.pms", work));
        ASSERT_TRUE(program.WaitForFile(marker)) << program.Output();
        ASSERT_EQ(::kill(program.pid, c.sig), 0);
        EXPECT_EQ(program.Wait(), "exit 0") << program.Output();

        EXPECT_NE(StoredSettings().find("C:\\OS2\\BITMAP\\R*.BMP"), std::string::npos)
            << "the typed bitmap folder was saved";
        EXPECT_TRUE(MainWindowPositionStored());
    }
}

// Past the host's file-size limit a copy fails like a full disk: the box,
// the old target whole, no temporary file beside it, and the settings saved.
TEST(EndRun, FileSizeLimitFailsTheCopyWithABoxAndLosesNothing) {
    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    fs::create_directories(work);
    // The limit lies between the two sample pictures' sizes: RIPPLES fits,
    // DUSK does not.
    const rlim_t limit = 50000;
    ASSERT_NO_FATAL_FAILURE(FirstRun(prefix.Root(), work));
    pm::test::WriteFile(prefix.Root() / "limit.pms",
                        "click " + kMainPathField +
                            "\n"
                            "key End\n"
                            "key Shift+Home\n"
                            "type C:\\OS2\\BITMAP\\*.BMP\n"
                            "key Enter\n"
                            "select " +
                            kMainList +
                            " RIPPLES.BMP\n"
                            "key Enter\n"
                            "select " +
                            kMainList +
                            " DUSK.BMP\n"
                            "key Enter\n"
                            "expect-box \"Error RC 112 copying C:\\\\OS2\\\\BITMAP\\\\DUSK.BMP to "
                            "C:\\\\OS2\\\\BITMAP\\\\TAMRIND.BMP\"\n"
                            "answer OK\n"
                            "quit\n");
    const fs::path bitmaps = prefix.Drive('C') / "OS2" / "BITMAP";

    Program program;
    ASSERT_TRUE(program.Start(prefix.Root(), prefix.Root() / "limit.pms", work, limit));
    EXPECT_EQ(program.Wait(), "exit 0") << program.Output();

    ASSERT_GT(fs::file_size(bitmaps / "DUSK.BMP"), limit);
    ASSERT_LT(fs::file_size(bitmaps / "RIPPLES.BMP"), limit);
    EXPECT_EQ(pm::test::ReadFile(bitmaps / "TAMRIND.BMP"), pm::test::ReadFile(bitmaps / "RIPPLES.BMP"));
    for (const auto& entry : fs::directory_iterator(bitmaps))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
    EXPECT_NE(StoredSettings().find("C:\\OS2\\BITMAP\\*.BMP"), std::string::npos);
}

// A program killed while its unpacker runs leaves its unpacking folder; the
// next start removes it, and leaves alone what a live process holds there.
TEST(EndRun, KilledWhileUnpackingLeavesNothingAfterTheNextStart) {
    pm::test::BitmapEnv env;
    env.Store({.fileSpec = "C:\\BITMAPS\\*", .idDecompressor = ID_DECOMP_AUTO});
    pm::test::WriteFile(env.Bitmaps() / "SUNSET.ZIP", "PK\x03\x04 an archive");
    // An unpacker that tells it has started, then takes its time.
    const fs::path unpacking = env.Root() / "unpacking";
    const fs::path unzip = env.Drive('C') / "OS2" / "PKUNZIP2.EXE";
    fs::remove(unzip);
    pm::test::WriteFile(unzip,
                        "#!/bin/sh\necho $$ > \"$PM_PREFIX/unpacking.tmp\"\n"
                        "/bin/mv \"$PM_PREFIX/unpacking.tmp\" \"$PM_PREFIX/unpacking\"\nexec /bin/sleep 60\n");
    fs::permissions(unzip, fs::perms::owner_all);
    // This test's own process is a live one with a folder of its own there.
    DosCreateDir("C:\\OS2\\TEMP", nullptr);
    ASSERT_EQ(DosCreateDir("C:\\OS2\\TEMP\\LIVE", nullptr), NO_ERROR);
    const fs::path temp = env.Drive('C') / "OS2" / "TEMP";

    pm::test::WriteFile(env.Root() / "unpack.pms", "select " + kMainList + " SUNSET.ZIP\nkey Enter\nhold\n");
    {
        Program program;
        ASSERT_TRUE(program.Start(env.Root(), env.Root() / "unpack.pms", env.Work()));
        ASSERT_TRUE(program.WaitForFile(unpacking)) << program.Output();
        ASSERT_EQ(Names(temp).size(), 2u) << "LIVE and the unpacking folder";
        ASSERT_EQ(::kill(program.pid, SIGKILL), 0);
        EXPECT_EQ(program.Wait(), "signal 9");
        const pid_t unpacker = std::stoi(pm::test::ReadFile(unpacking));
        ::kill(unpacker, SIGKILL);
    }
    ASSERT_EQ(Names(temp).size(), 2u) << "the killed program could not remove its folder";

    pm::test::WriteFile(env.Root() / "quit.pms", "quit\n");
    Program next;
    ASSERT_TRUE(next.Start(env.Root(), env.Root() / "quit.pms", env.Work()));
    EXPECT_EQ(next.Wait(), "exit 0") << next.Output();
    EXPECT_EQ(Names(temp), std::set<std::string>{"LIVE"});
}

// A process that may open only a few files at once (ulimit -n 8) ends
// saying so, not blaming a font or a library it could not open.
TEST(EndRun, TooFewOpenFilesAreNamedAsTheCause) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own checks need file descriptors (they report a false fault without)";
#endif
    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    fs::create_directories(work);
    ASSERT_NO_FATAL_FAILURE(FirstRun(prefix.Root(), work));
    pm::test::WriteFile(prefix.Root() / "quit.pms", "quit\n");
    Program limited;
    ASSERT_TRUE(limited.Start(prefix.Root(), prefix.Root() / "quit.pms", work, 0, 8));
    const std::string end = limited.Wait();
    const std::string output = limited.Output();
    EXPECT_NE(end, "exit 0") << output;
    EXPECT_NE(output.find("too many open files (at most 8 at once"), std::string::npos) << output;
    EXPECT_EQ(output.find("no font found"), std::string::npos) << output;
}

}  // namespace

// Other programs change both profiles while the program runs (prfutil, as a
// user or a script would): when the program ends and saves its own entries,
// theirs are still there, and so are its own.
TEST(EndRun, ChangesOthersMadeToTheProfilesWhileItRanSurviveItsEnd) {
    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    fs::create_directories(work);
    const fs::path marker = prefix.Root() / "ready.png";
    pm::test::WriteFile(prefix.Root() / "end.pms", ScriptUpToTheMarker(marker) + "hold\n");
    const fs::path os2 = prefix.Drive('C') / "OS2";
    auto set = [&](const fs::path& file, const char* app, const char* key, const char* value) {
        return pm::test::RunBuilt({.program = "prfutil", .args = {"set", file.string(), app, key, value}}).status;
    };

    Program program;
    ASSERT_TRUE(program.Start(prefix.Root(), prefix.Root() / "end.pms", work));
    ASSERT_TRUE(program.WaitForFile(marker)) << program.Output();
    ASSERT_EQ(set(os2 / "OS2.INI", "Other:Program", "Its Key", "its value"), 0);
    ASSERT_EQ(set(os2 / "TAMRIND.INI", "Another Build", "Its Key", "kept"), 0);
    ASSERT_EQ(::kill(program.pid, SIGTERM), 0);
    EXPECT_EQ(program.Wait(), "exit 0") << program.Output();

    char value[32] = {};
    PrfQueryProfileString(HINI_USERPROFILE, "Other:Program", "Its Key", "<lost>", value, sizeof value);
    EXPECT_STREQ(value, "its value");
    const HINI own = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TAMRIND.INI");
    ASSERT_NE(own, NULLHANDLE);
    PrfQueryProfileString(own, "Another Build", "Its Key", "<lost>", value, sizeof value);
    PrfCloseProfile(own);
    EXPECT_STREQ(value, "kept");
    EXPECT_NE(StoredSettings().find("C:\\OS2\\BITMAP\\R*.BMP"), std::string::npos) << "the program's own save";
    EXPECT_TRUE(MainWindowPositionStored());
}

// Two instances on one prefix (a mistyped switch starts a second): the one
// that lists another folder ends first, the other, which changed nothing,
// ends later; the stored settings are still the first one's.
TEST(EndRun, AnInstanceEndingLaterKeepsWhatAnotherStoredMeanwhile) {
    pm::test::TempPrefix prefix;
    const fs::path work = prefix.Root() / "work";
    fs::create_directories(work);
    ASSERT_NO_FATAL_FAILURE(FirstRun(prefix.Root(), work));
    const fs::path idle = prefix.Root() / "idle.png", listed = prefix.Root() / "listed.png";
    pm::test::WriteFile(prefix.Root() / "idle.pms", "screenshot " + idle.string() + "\nhold\n");
    pm::test::WriteFile(prefix.Root() / "lists.pms", ListingUpToTheMarker(listed) + "hold\n");
    Program stale;
    ASSERT_TRUE(stale.Start(prefix.Root(), prefix.Root() / "idle.pms", work));
    ASSERT_TRUE(stale.WaitForFile(idle)) << stale.Output();
    Program lister;
    ASSERT_TRUE(lister.Start(prefix.Root(), prefix.Root() / "lists.pms", work));
    ASSERT_TRUE(lister.WaitForFile(listed)) << lister.Output();
    ASSERT_EQ(::kill(lister.pid, SIGTERM), 0);
    EXPECT_EQ(lister.Wait(), "exit 0") << lister.Output();
    ASSERT_NE(StoredSettings().find("C:\\OS2\\BITMAP\\R*.BMP"), std::string::npos);
    ASSERT_EQ(::kill(stale.pid, SIGTERM), 0);
    EXPECT_EQ(stale.Wait(), "exit 0") << stale.Output();
    EXPECT_NE(StoredSettings().find("C:\\OS2\\BITMAP\\R*.BMP"), std::string::npos)
        << "the later end wrote its stale settings over the other's";
}
