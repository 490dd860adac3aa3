// What a killed process leaves (the temporary file of a save beside a
// profile, a folder in the system's temporary folder) goes when another
// process starts; what a live process holds stays.
#include <gtest/gtest.h>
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
