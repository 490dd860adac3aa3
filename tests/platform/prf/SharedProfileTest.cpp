// Processes that open one profile share it: real processes (children of the
// test, and prfutil) change it at the same time, and none loses another's
// change.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "support/Watchdog.h"
#include "os2.h"
#include "platform/dos/TempPrefix.h"
#include "platform/prf/Fixtures.h"
#include "prf/ProfileFile.h"
#include "prf/ProfileLock.h"
#include "support/RunBuilt.h"

namespace fs = std::filesystem;
using pm::prf::ProfileFile;
using pm::prf::ProfileLock;
using pm::test::ReadBytes;

namespace {

constexpr const char* kOs2Name = "C:\\OS2\\SHARED.INI";

// Starts fn in a child process; its exit status is 0 when fn returned true.
pid_t StartChild(const std::function<bool()>& fn) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn() ? 0 : 1);
    return pid;
}

// Kills the children still running when the test ends early, so that none
// is left waiting.
class ChildGuard {
public:
    explicit ChildGuard(std::vector<pid_t> pids) : pids_(std::move(pids)) {}
    ~ChildGuard() {
        for (pid_t pid : pids_)
            if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

private:
    std::vector<pid_t> pids_;
};

int WaitChild(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs prfutil; its exit status.
int Prfutil(const std::vector<std::string>& args) {
    return pm::test::RunBuilt({.program = "prfutil", .args = args}).status;
}

std::string Query(HINI hini, const char* app, const char* key) {
    char buf[64] = {};
    PrfQueryProfileString(hini, app, key, "<none>", buf, sizeof buf);
    return buf;
}

// Waits until the child has written one byte to the pipe.
bool AwaitSignal(int fd) {
    char c;
    ssize_t n;
    do n = ::read(fd, &c, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

class SharedProfile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        file_ = prefix_.Drive('C') / "OS2" / "SHARED.INI";
        hini_ = PrfOpenProfile(NULLHANDLE, kOs2Name);
        ASSERT_NE(hini_, NULLHANDLE);
    }
    void TearDown() override {
        pm::prf::SetWhileLockedForTesting(nullptr);
        PrfCloseProfile(hini_);
    }

    // The profile as it is on the disk, read by a reader of its own.
    bool OnDisk(pm::prf::ProfileData& data, std::string& error) const {
        return pm::prf::ParseProfile(ReadBytes(file_), data, error);
    }

    pm::test::TempPrefix prefix_;
    fs::path file_;
    HINI hini_ = NULLHANDLE;
};

}  // namespace

// Two processes add a thousand keys each while prfutil adds keys of its own
// and a reader reads the file: the file parses at every read, no key once seen
// goes again, and at the end every key of every writer is there.
TEST_F(SharedProfile, WritersOfDifferentKeysLoseNothing) {
    ASSERT_TRUE(fs::exists(fs::path(TAMRIND_BUILD_DIR) / "prfutil")) << "prfutil is not built";
    constexpr int kWrites = 1000;
    const char* writers[] = {"Writer A", "Writer B"};
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (const char* app : writers)
        children.push_back(StartChild([&, app] {
            ::close(gate[1]);
            char c;
            if (::read(gate[0], &c, 1) != 0) return false;  // all start when the gate closes
            HINI hini = PrfOpenProfile(NULLHANDLE, kOs2Name);
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = "k" + std::to_string(i);
                if (!PrfWriteProfileString(hini, app, key.c_str(), std::to_string(i).c_str())) return false;
                // Its own write is seen at once, whatever the other wrote since.
                if (Query(hini, app, key.c_str()) != std::to_string(i)) return false;
            }
            return PrfCloseProfile(hini) != FALSE;
        }));
    ChildGuard guard(children);
    // Started after the children: a thread that allocates while the process
    // forks would leave the child's allocator locked.
    pm::test::Watchdog watchdog(100, "the writers did not finish");
    ::close(gate[0]);
    ::close(gate[1]);

    std::map<std::string, size_t> seen;
    int toolWrites = 0;
    std::map<pid_t, int> ended;
    while (ended.size() < children.size()) {
        for (pid_t pid : children) {
            int status = 0;
            if (!ended.count(pid) && ::waitpid(pid, &status, WNOHANG) == pid)
                ended[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        pm::prf::ProfileData data;
        std::string error;
        ASSERT_TRUE(OnDisk(data, error)) << "the file could not be read while it was written: " << error;
        for (const auto& app : data.apps) {
            ASSERT_GE(app.keys.size(), seen[app.name]) << "keys of " << app.name << " were lost";
            seen[app.name] = app.keys.size();
        }
        // prfutil writes all along, which also spaces out the reads.
        const std::string key = "t" + std::to_string(toolWrites++);
        ASSERT_EQ(Prfutil({"set", file_.string(), "Tool", key, "x"}), 0);
    }
    for (const auto& [pid, status] : ended) EXPECT_EQ(status, 0) << "a writer failed a write or a query";
    pm::prf::ProfileData data;
    std::string error;
    ASSERT_TRUE(OnDisk(data, error)) << error;
    for (const char* app : writers)
        for (int i = 0; i < kWrites; ++i)
            ASSERT_NE(data.FindKey(app, "k" + std::to_string(i)), nullptr) << app << " k" << i << " was lost";
    for (int i = 0; i < toolWrites; ++i)
        ASSERT_NE(data.FindKey("Tool", "t" + std::to_string(i)), nullptr) << "prfutil's t" << i << " was lost";
    // This process, which wrote nothing, sees all of it through its handle.
    EXPECT_EQ(Query(hini_, "Writer A", "k999"), "999");
    EXPECT_EQ(Query(hini_, "Tool", "t0"), "x");
}

namespace {

int g_lockedSignal = -1;

// Stops a writer while it holds the lock: tells the test so, and waits to
// be killed.
void SignalAndStop() {
    const char c = 'L';
    if (::write(g_lockedSignal, &c, 1) != 1) ::_exit(3);
    for (;;) ::pause();
}

}  // namespace

// A writer killed with SIGKILL while it holds the lock, half way through its
// change, blocks nobody: the next writer goes on, the killed change is not
// in the file, and the file is whole.
TEST_F(SharedProfile, AWriterKilledHoldingTheLockBlocksNobody) {
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Before", "kept"));
    int signal[2];
    ASSERT_EQ(::pipe(signal), 0);
    const pid_t writer = StartChild([&] {
        g_lockedSignal = signal[1];
        pm::prf::SetWhileLockedForTesting(&SignalAndStop);
        return PrfWriteProfileString(hini_, "App", "Killed", "never saved") != FALSE;
    });
    ChildGuard guard({writer});
    pm::test::Watchdog watchdog(60, "a writer waited on the lock of a killed one");  // after the fork, as above
    ::close(signal[1]);
    ASSERT_TRUE(AwaitSignal(signal[0])) << "the writer did not reach its save";
    ::close(signal[0]);
    {
        ProfileLock probe;
        ASSERT_EQ(probe.TryAcquire(file_), EWOULDBLOCK) << "the writer should hold the lock now";
    }
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    EXPECT_EQ(WaitChild(writer), 128 + SIGKILL);

    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "After", "written"));
    pm::prf::ProfileData data;
    std::string error;
    ASSERT_TRUE(OnDisk(data, error)) << error;
    EXPECT_NE(data.FindKey("App", "Before"), nullptr);
    EXPECT_NE(data.FindKey("App", "After"), nullptr);
    EXPECT_EQ(data.FindKey("App", "Killed"), nullptr);
    EXPECT_EQ(Prfutil({"set", file_.string(), "App", "Tool", "also"}), 0) << "prfutil waits on no dead writer";
}

// Who may only read a profile cannot hold its lock: the lock file does not
// open for them, also one an older release made readable to all (it is
// mended at the owner's next write). A holder that keeps the lock past the
// deadline makes a write fail with the profile error and a line naming the
// lock, and once it lets go writes go through again.
TEST_F(SharedProfile, OnlyWritersHoldTheLockAndNoHolderStallsAWrite) {
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "value"));
    const fs::path lock = ProfileLock::LockPathOf(file_);
    ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);  // as an older release left it
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "again"));
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the lock file still lets readers in";
    // A profile opened to its group later opens its lock to the group too.
    ASSERT_EQ(::chmod(file_.c_str(), 0664), 0);
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "group"));
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "again"));
    if (::geteuid() == 0) {
        // Another user who may read the profile (the folders let them reach it).
        ASSERT_EQ(::chmod(prefix_.Root().c_str(), 0755), 0);
        const pid_t reader = StartChild([&] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) return false;
            if (::access(file_.c_str(), R_OK) != 0) return false;
            ProfileLock attempt;
            return ::open(lock.c_str(), O_RDONLY) < 0 && attempt.TryAcquire(file_) == EACCES;
        });
        EXPECT_EQ(WaitChild(reader), 0) << "a reader could open or hold the lock";
    }

    pm::prf::SetLockDeadlineForTesting(std::chrono::milliseconds(200));
    int signal[2];
    ASSERT_EQ(::pipe(signal), 0);
    const pid_t holder = StartChild([&] {
        ProfileLock held;
        if (held.Acquire(file_) != 0) return false;
        (void)!::write(signal[1], "L", 1);
        ::pause();
        return true;
    });
    ChildGuard guard({holder});
    pm::test::Watchdog watchdog(60, "a write waited on a held lock");  // after the fork
    ::close(signal[1]);
    ASSERT_TRUE(AwaitSignal(signal[0])) << "the holder did not take the lock";
    ::close(signal[0]);
    WinGetLastError(NULLHANDLE);
    ::testing::internal::CaptureStderr();
    const BOOL written = PrfWriteProfileString(hini_, "App", "Key", "stalled?");
    const std::string said = ::testing::internal::GetCapturedStderr();
    pm::prf::SetLockDeadlineForTesting(std::chrono::milliseconds(0));
    EXPECT_FALSE(written);
    EXPECT_EQ(WinGetLastError(NULLHANDLE), MAKEERRORID(SEVERITY_ERROR, PMERR_OPENING_INI_FILE));
    EXPECT_NE(said.find(lock.string()), std::string::npos) << said;
    EXPECT_EQ(Query(hini_, "App", "Key"), "again");
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    EXPECT_EQ(WaitChild(holder), 128 + SIGKILL);
    EXPECT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "after"));
    EXPECT_EQ(Query(hini_, "App", "Key"), "after");
}

// Another process's changes are seen by the next query and survive this
// process's next write; of two writes of one key the later stays, whoever
// made it.
TEST_F(SharedProfile, ChangesOfAnotherProcessAreSeenAndKept) {
    ASSERT_TRUE(fs::exists(fs::path(TAMRIND_BUILD_DIR) / "prfutil")) << "prfutil is not built";
    const std::string path = file_.string();
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Tamrind", "Key", "mine"));
    EXPECT_EQ(Query(hini_, "Tamrind", "Key"), "mine");  // read once before the others change it

    ASSERT_EQ(Prfutil({"set", path, "Other:Program", "Its Key", "its value"}), 0);
    ASSERT_EQ(Prfutil({"set", path, "Tamrind", "Key", "theirs"}), 0);
    EXPECT_EQ(Query(hini_, "Other:Program", "Its Key"), "its value");
    EXPECT_EQ(Query(hini_, "Tamrind", "Key"), "theirs") << "the later write of the key stays";

    // A write of another key keeps everything the other process wrote.
    ASSERT_EQ(Prfutil({"set", path, "Other:Program", "Second", "2"}), 0);
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Tamrind", "Other Key", "x"));
    pm::prf::ProfileData data;
    std::string error;
    ASSERT_TRUE(OnDisk(data, error)) << error;
    ASSERT_NE(data.FindKey("Other:Program", "Its Key"), nullptr);
    ASSERT_NE(data.FindKey("Other:Program", "Second"), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.FindKey("Tamrind", "Key")->value.data())), "theirs");

    // This process writes the key last: its value stays.
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Tamrind", "Key", "mine again"));
    ASSERT_TRUE(OnDisk(data, error)) << error;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.FindKey("Tamrind", "Key")->value.data())), "mine again");

    // Deletions travel too, both ways, and are not undone by a later write.
    ASSERT_EQ(Prfutil({"delete", path, "Other:Program"}), 0);
    EXPECT_EQ(Query(hini_, "Other:Program", "Its Key"), "<none>");
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Tamrind", "Other Key", nullptr));
    ASSERT_TRUE(OnDisk(data, error)) << error;
    EXPECT_EQ(data.FindApp("Other:Program"), nullptr);
    EXPECT_EQ(data.FindKey("Tamrind", "Other Key"), nullptr);
    EXPECT_NE(data.FindKey("Tamrind", "Key"), nullptr);
}

// A file that someone else damaged is refused by queries and writes alike,
// with the profile error, and is not overwritten; once it is whole again it
// is read again.
TEST_F(SharedProfile, AFileDamagedBySomeoneElseIsRefusedAndLeftAlone) {
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "value"));
    EXPECT_EQ(Query(hini_, "App", "Key"), "value");
    const std::string damaged("\xFF\xFF\xFF\xFF\x14\x00\x00\x00\x40\x00\x00\x00", 12);
    struct Damage {
        const char* how;
        std::function<void()> make;
    } const damages[] = {
        {"written over in place", [&] { pm::test::WriteFile(file_, damaged); }},
        {"replaced by another file",
         [&] {
             const fs::path other = file_.parent_path() / "other.tmp";
             pm::test::WriteFile(other, damaged);
             fs::rename(other, file_);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.how);
        d.make();
        WinGetLastError(NULLHANDLE);
        char buf[16];
        EXPECT_EQ(PrfQueryProfileString(hini_, "App", "Key", nullptr, buf, sizeof buf), 0u);
        EXPECT_EQ(WinGetLastError(NULLHANDLE), MAKEERRORID(SEVERITY_ERROR, PMERR_OPENING_INI_FILE));
        EXPECT_FALSE(PrfWriteProfileString(hini_, "App", "New", "lost?"));
        EXPECT_EQ(WinGetLastError(NULLHANDLE), MAKEERRORID(SEVERITY_ERROR, PMERR_OPENING_INI_FILE));
        EXPECT_EQ(PrfOpenProfile(NULLHANDLE, kOs2Name), NULLHANDLE) << "a damaged file opens no new handle";
        EXPECT_EQ(Prfutil({"set", file_.string(), "App", "New", "lost?"}), 1);
        EXPECT_EQ(pm::test::ReadFile(file_), damaged) << "the damaged file was overwritten";

        // Made whole again by its owner: read anew.
        ProfileFile repair(file_.parent_path() / "repair.ini");
        ASSERT_EQ(repair.Load(true), ProfileFile::Status::Ok);
        const uint8_t fixed[] = {'f', 'i', 'x', 'e', 'd', 0};
        ASSERT_EQ(repair.Write("App", "Key", fixed), 0);
        fs::rename(repair.Path(), file_);
        EXPECT_EQ(Query(hini_, "App", "Key"), "fixed");
        EXPECT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "value"));
    }
}

// A program learns without reading whether another process changed a
// profile: its own writes, through any handle, do not count; another
// process's write, a removal and a new file do, once each.
TEST_F(SharedProfile, ChangesByOtherProcessesAreCountedAndOwnOnesAreNot) {
    auto changes = [&] {
        ULONG c = 99;
        EXPECT_TRUE(PmQueryProfileChanges(hini_, &c));
        return c;
    };
    const ULONG start = changes();
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Own", "1"));
    HINI second = PrfOpenProfile(NULLHANDLE, kOs2Name);
    ASSERT_TRUE(PrfWriteProfileString(second, "App", "Own", "2"));
    PrfCloseProfile(second);
    EXPECT_EQ(changes(), start) << "this process's own writes counted";
    ASSERT_EQ(WaitChild(StartChild([&] { return PrfWriteProfileString(hini_, "App", "Other", "x") != FALSE; })), 0);
    EXPECT_EQ(changes(), start + 1);
    EXPECT_EQ(changes(), start + 1) << "one change counted twice";
    ASSERT_TRUE(fs::remove(file_));
    EXPECT_EQ(changes(), start + 2);
    ASSERT_EQ(WaitChild(StartChild([&] { return PrfWriteProfileString(hini_, "App", "Made", "again") != FALSE; })), 0);
    EXPECT_EQ(changes(), start + 3);
    ULONG c = 0;
    EXPECT_FALSE(PmQueryProfileChanges(hini_, nullptr));
    EXPECT_FALSE(PmQueryProfileChanges(NULLHANDLE + 12345, &c));
}

// A FIFO (or a device) put at the profile's path or at its lock file's is
// refused at once as a damaged profile, by queries, writes and opens alike,
// and is left where it is.
TEST_F(SharedProfile, AFifoAtTheProfileOrItsLockIsRefusedWithoutWaiting) {
    pm::test::Watchdog watchdog(20, "a profile call waited on a FIFO");
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "value"));
    const fs::path lock = ProfileLock::LockPathOf(file_);
    struct Case {
        const char* what;
        fs::path at;
    } const cases[] = {{"the profile", file_}, {"its lock file", lock}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path saved = c.at.string() + ".saved";
        fs::rename(c.at, saved);
        ASSERT_EQ(::mkfifo(c.at.c_str(), 0600), 0);
        WinGetLastError(NULLHANDLE);
        EXPECT_FALSE(PrfWriteProfileString(hini_, "App", "New", "lost?"));
        EXPECT_EQ(WinGetLastError(NULLHANDLE), MAKEERRORID(SEVERITY_ERROR, PMERR_OPENING_INI_FILE));
        if (c.at == file_) {
            EXPECT_EQ(Query(hini_, "App", "Key"), "<none>");
            EXPECT_EQ(PrfOpenProfile(NULLHANDLE, kOs2Name), NULLHANDLE);
        }
        struct stat st {};
        ASSERT_EQ(::lstat(c.at.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
        fs::remove(c.at);
        fs::rename(saved, c.at);
        EXPECT_EQ(Query(hini_, "App", "Key"), "value");
    }
}

// A save keeps the profile's mode (and, where the process may, its owner);
// the lock file beside it is open, for reading and writing alike, to the
// owner and to the group only when the group may write the profile, never
// to others.
TEST_F(SharedProfile, SavesKeepTheModeAndTheLockFileIsNeverWorldWritable) {
    struct Case {
        mode_t profile;
        mode_t lock;
    } const cases[] = {{0600, 0600}, {0640, 0600}, {0664, 0660}, {0666, 0660}, {0444, 0600}};
    const bool privileged = ::geteuid() == 0;
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "MODE" + std::to_string(n++) + ".INI";
        SCOPED_TRACE(name);
        const fs::path host = file_.parent_path() / name;
        {
            ProfileFile made(host);
            ASSERT_EQ(made.Load(true), ProfileFile::Status::Ok);
        }
        fs::remove(ProfileLock::LockPathOf(host));  // made again at the first write below
        ASSERT_EQ(::chmod(host.c_str(), c.profile), 0);
        if (privileged) {
            ASSERT_EQ(::chown(host.c_str(), 4321, 4322), 0);
        }
        HINI hini = PrfOpenProfile(NULLHANDLE, ("C:\\OS2\\" + name).c_str());
        ASSERT_NE(hini, NULLHANDLE);
        ASSERT_TRUE(PrfWriteProfileString(hini, "App", "Key", "value"));
        PrfCloseProfile(hini);

        struct stat profile {
        }, lock{};
        ASSERT_EQ(::stat(host.c_str(), &profile), 0);
        ASSERT_EQ(::stat(ProfileLock::LockPathOf(host).c_str(), &lock), 0);
        EXPECT_EQ(profile.st_mode & 07777, c.profile);
        EXPECT_EQ(lock.st_mode & 07777, c.lock);
        if (privileged) {
            EXPECT_EQ(profile.st_uid, 4321u);
            EXPECT_EQ(profile.st_gid, 4322u);
            EXPECT_EQ(lock.st_gid, 4322u);
        }
    }
}

// A profile another program removed reads as empty; opening it makes it
// anew, and a write then holds that one change, not the removed content.
TEST_F(SharedProfile, AProfileRemovedByAnotherIsEmptyAndMadeAnew) {
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Old", "removed with the file"));
    ASSERT_TRUE(fs::remove(file_));
    EXPECT_EQ(Query(hini_, "App", "Old"), "<none>");
    EXPECT_FALSE(fs::exists(file_)) << "a query made the file";
    HINI again = PrfOpenProfile(NULLHANDLE, kOs2Name);
    ASSERT_NE(again, NULLHANDLE);
    EXPECT_TRUE(fs::exists(file_)) << "opening a missing profile makes it";
    ASSERT_TRUE(PrfWriteProfileString(again, "App", "New", "written"));
    PrfCloseProfile(again);
    pm::prf::ProfileData data;
    std::string error;
    ASSERT_TRUE(OnDisk(data, error)) << error;
    EXPECT_NE(data.FindKey("App", "New"), nullptr);
    EXPECT_EQ(data.FindKey("App", "Old"), nullptr);
}
