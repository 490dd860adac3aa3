// What a killed process leaves (the temporary file of a save beside a
// profile, a folder in the system's temporary folder) goes when another
// process starts; what a live process holds stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "bsedos.h"
#include "dos/AtomicFile.h"
#include "dos/StaleTemporaries.h"
#include "platform/dos/TempPrefix.h"

namespace fs = std::filesystem;

namespace {

// Runs fn in a child process that ends without any clean-up, as a killed
// one does; the child's exit code tells whether fn got as far as it should.
int InChild(const std::function<bool()>& fn, pid_t* pChild = nullptr) {
    const pid_t pid = ::fork();
    if (pChild) *pChild = pid;
    if (pid == 0) ::_exit(fn() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names beside a file that start with ".NAME.tmp".
std::vector<std::string> TempsBeside(const fs::path& file) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("." + file.filename().string() + ".tmp"))
            names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(StaleTemporaries, AGoneProcessesLeftoversGoAtTheNextStartALiveOnesStay) {
    pm::test::TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path os2 = prefix.Drive('C') / "OS2";
    const fs::path temp = os2 / "TEMP";
    ASSERT_EQ(DosCreateDir("C:\\OS2\\TEMP", nullptr), NO_ERROR);
    pm::test::WriteFile(os2 / "TAMRIND.INI", "old");
    pm::test::WriteFile(os2 / "USER.INI", "old");

    // This process is alive: a save under way and a folder of its own.
    pm::dos::AtomicWriter live;
    ASSERT_EQ(live.Open(os2 / "USER.INI"), 0);
    ASSERT_EQ(DosCreateDir("C:\\OS2\\TEMP\\MINE", nullptr), NO_ERROR);

    // A process killed in the middle of a save and of an unpacking.
    pid_t killed = 0;
    ASSERT_EQ(InChild(
                  [&] {
                      auto* save = new pm::dos::AtomicWriter;  // never ends: the process is gone first
                      const uint8_t bytes[] = {'n', 'e', 'w'};
                      return save->Open(os2 / "TAMRIND.INI") == 0 && save->Write(bytes) == 0 &&
                             DosCreateDir("C:\\OS2\\TEMP\\GONE", nullptr) == NO_ERROR &&
                             DosCreateDir("C:\\OS2\\TEMP\\GONE\\SUB", nullptr) == NO_ERROR;
                  },
                  &killed),
              0);
    const fs::path killedList = prefix.Root() / "run" / (std::to_string(killed) + ".held");
    ASSERT_TRUE(fs::exists(killedList));
    ASSERT_EQ(TempsBeside(os2 / "TAMRIND.INI").size(), 1u) << "the killed save left its file";
    ASSERT_TRUE(fs::exists(temp / "GONE" / "SUB"));
    // A folder of the same kind that nobody recorded is the user's.
    fs::create_directories(temp / "USERS");

    // The next process to start sweeps.
    ASSERT_EQ(InChild([] {
                  pm::dos::SweepStaleTemporaries();
                  return true;
              }),
              0);
    EXPECT_TRUE(TempsBeside(os2 / "TAMRIND.INI").empty());
    EXPECT_EQ(pm::test::ReadFile(os2 / "TAMRIND.INI"), "old");
    EXPECT_FALSE(fs::exists(temp / "GONE"));
    EXPECT_TRUE(fs::exists(temp / "MINE"));
    EXPECT_TRUE(fs::exists(temp / "USERS"));
    EXPECT_EQ(TempsBeside(os2 / "USER.INI").size(), 1u) << "the live save keeps its file";
    // And the live save still ends as it should.
    const uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_EQ(live.Write(bytes), 0);
    ASSERT_EQ(live.Commit(), 0);
    EXPECT_EQ(pm::test::ReadFile(os2 / "USER.INI"), "new");
    EXPECT_TRUE(TempsBeside(os2 / "USER.INI").empty());
    // The gone process's list goes with what it named.
    EXPECT_FALSE(fs::exists(killedList));
}

namespace {

// The temporary file of the save under way, as the replacement's watcher
// sees it.
fs::path g_seenTemporary;
void SeeTemporary(const fs::path&, int fd, pm::dos::ReplaceStage stage) {
    if (stage != pm::dos::ReplaceStage::ContentComplete) return;
    g_seenTemporary = fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
}

// A pid that no process has now: that of a child that has ended.
pid_t GonePid() {
    pid_t pid = 0;
    InChild([] { return true; }, &pid);
    return pid;
}

std::string ListLine(const fs::path& entry) {
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0) return "- - " + entry.string() + "\n";
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + entry.string() + "\n";
}

}  // namespace

// A name a killed process of the same pid left taken is passed over: the
// save takes the next free one and leaves those files to the next start.
TEST(StaleTemporaries, ASaveTakesTheNextFreeNameWhenOneIsTaken) {
    pm::test::TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path os2 = prefix.Drive('C') / "OS2";
    pm::dos::SetReplaceWatcher(&SeeTemporary);
    const uint8_t bytes[] = {'o', 'n', 'e'};
    ASSERT_EQ(pm::dos::WriteFileAtomic(os2 / "A.INI", bytes), 0);
    const std::string seen = g_seenTemporary.filename().string();
    const std::string stem = seen.substr(0, seen.rfind('-') + 1);
    const unsigned next = static_cast<unsigned>(std::stoul(seen.substr(stem.size()))) + 1;
    ASSERT_EQ(stem, ".A.INI.tmp" + std::to_string(::getpid()) + "-");
    std::vector<std::string> left;
    for (unsigned n = next; n < next + 3; ++n) {
        left.push_back(".B.INI.tmp" + std::to_string(::getpid()) + "-" + std::to_string(n));
        pm::test::WriteFile(os2 / left.back(), "left by a killed writer");
    }
    EXPECT_EQ(pm::dos::WriteFileAtomic(os2 / "B.INI", bytes), 0);
    pm::dos::SetReplaceWatcher(nullptr);
    EXPECT_EQ(pm::test::ReadFile(os2 / "B.INI"), "one");
    for (const std::string& name : left) EXPECT_EQ(pm::test::ReadFile(os2 / name), "left by a killed writer");
}

// A process whose pid a gone one had finds that one's list: it removes what
// the list names (made, or listed just before it was made) before it takes
// the list over, and forgets none of it.
TEST(StaleTemporaries, AListLeftUnderThisPidIsSweptNotForgotten) {
    pm::test::TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path os2 = prefix.Drive('C') / "OS2";
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char c;
        if (::read(go[0], &c, 1) != 1) ::_exit(2);
        const uint8_t bytes[] = {'x'};
        ::_exit(pm::dos::WriteFileAtomic(os2 / "OWN.INI", bytes) == 0 ? 0 : 1);
    }
    // What a gone process of the child's pid left: a save's file, and one it
    // listed before making it.
    const std::string tmp = ".PROFILE.INI.tmp" + std::to_string(child) + "-";
    pm::test::WriteFile(os2 / (tmp + "3"), "made");
    const std::string listed = "- - " + (os2 / (tmp + "4")).string() + "\n";
    pm::test::WriteFile(os2 / (tmp + "4"), "made after it was listed");
    pm::test::WriteFile(prefix.Root() / "run" / (std::to_string(child) + ".held"),
                        ListLine(os2 / (tmp + "3")) + listed);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(pm::test::ReadFile(os2 / "OWN.INI"), "x");
    pm::dos::SweepStaleTemporaries();
    EXPECT_TRUE(TempsBeside(os2 / "PROFILE.INI").empty());
    EXPECT_TRUE(TempsBeside(os2 / "OWN.INI").empty());
}

// Writers killed at random points of their saves leave nothing after the
// next start: every file a killed save made is on its list.
TEST(StaleTemporaries, NothingIsLeftAfterRandomKillsAndOneStart) {
    pm::test::TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path os2 = prefix.Drive('C') / "OS2";
    unsigned seed = 22;
    for (int kill = 0; kill < 1000; ++kill) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const uint8_t bytes[] = {'s', 'a', 'v', 'e'};
            for (;;) pm::dos::WriteFileAtomic(os2 / "SAVED.INI", bytes);
        }
        ::usleep(static_cast<useconds_t>(rand_r(&seed) % 1500));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ASSERT_EQ(InChild([] {
                  pm::dos::SweepStaleTemporaries();
                  return true;
              }),
              0);
    EXPECT_EQ(TempsBeside(os2 / "SAVED.INI"), std::vector<std::string>{});
    EXPECT_EQ(pm::test::ReadFile(os2 / "SAVED.INI"), "save");
}

// A list is no order to delete: what the system does not make, where it
// makes it, as the user's, is left whatever a list names, and said.
TEST(StaleTemporaries, AListNamingAnythingElseRemovesNothingButTheSystemsOwn) {
    pm::test::TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path os2 = prefix.Drive('C') / "OS2";
    ASSERT_EQ(DosCreateDir("C:\\OS2\\TEMP", nullptr), NO_ERROR);
    const pid_t gone = GonePid();
    const std::string own = ".USER.INI.tmp" + std::to_string(gone) + "-1";
    const fs::path home = prefix.Root() / "home";
    pm::test::WriteFile(home / "important.txt", "keep me");
    pm::test::WriteFile(home / "Photos" / "été 1.jpg", "a picture");
    fs::create_symlink(home / "important.txt", home / "link");
    pm::test::WriteFile(os2 / ".USER.INI.tmp1-1", "another process's name");
    pm::test::WriteFile(os2 / "TEMP" / "note.txt", "a file, not a folder");
    pm::test::WriteFile(os2 / own, "the system's own");
    std::vector<fs::path> kept = {home / "important.txt", home / "Photos", home / "link", os2 / ".USER.INI.tmp1-1",
                                  os2 / "TEMP" / "note.txt"};
    if (::geteuid() == 0) {
        pm::test::WriteFile(os2 / (".OTHER.INI.tmp" + std::to_string(gone) + "-2"), "another user's");
        ASSERT_EQ(::chown((os2 / (".OTHER.INI.tmp" + std::to_string(gone) + "-2")).c_str(), 65534, 65534), 0);
        kept.push_back(os2 / (".OTHER.INI.tmp" + std::to_string(gone) + "-2"));
    }
    std::string list;
    for (const fs::path& p : kept) list += ListLine(p);
    list += ListLine(os2 / own);
    pm::test::WriteFile(prefix.Root() / "run" / (std::to_string(gone) + ".held"), list);

    ::testing::internal::CaptureStderr();
    pm::dos::SweepStaleTemporaries();
    const std::string said = ::testing::internal::GetCapturedStderr();
    for (const fs::path& p : kept) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p << " was removed";
        EXPECT_NE(said.find(p.string()), std::string::npos) << p << " is not said:\n" << said;
    }
    EXPECT_EQ(pm::test::ReadFile(home / "Photos" / "été 1.jpg"), "a picture");
    EXPECT_FALSE(fs::exists(os2 / own)) << "the system's own temporary file stays";
}
