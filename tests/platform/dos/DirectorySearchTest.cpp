#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <thread>

#include "bsedos.h"
#include "dos/FolderNotes.h"
#include "dos/Attributes.h"
#include "dos/PathMap.h"
#include "platform/dos/TempPrefix.h"

namespace fs = std::filesystem;
using pm::test::WriteFile;

namespace pm::dos {
bool MatchesPattern(std::string_view name, std::string_view pattern);
}

namespace {

class FindTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        dir_ = prefix_.Drive('C') / "Bitmaps";
        for (const char* name : {"Sunset.BMP", "lake.bmp", "README", "archive.zip", ".hidden.bmp"})
            WriteFile(dir_ / name, "data");
        fs::create_directories(dir_ / "Sub.bmp");
        WriteFile(dir_ / "locked.bmp", "x");
        fs::permissions(dir_ / "locked.bmp", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    // Every name a search returns, one entry a call as the bitmap list asks.
    std::vector<std::string> Find(const char* spec, ULONG attr = FILE_NORMAL, APIRET* firstRc = nullptr) {
        std::vector<std::string> names;
        HDIR hdir = HDIR_CREATE;
        FILEFINDBUF3 buf{};
        ULONG count = 1;
        APIRET rc = DosFindFirst(spec, &hdir, attr, &buf, sizeof buf, &count, FIL_STANDARD);
        if (firstRc) *firstRc = rc;
        while (rc == NO_ERROR) {
            EXPECT_EQ(count, 1u);
            EXPECT_EQ(buf.cchName, std::strlen(buf.achName));
            names.emplace_back(buf.achName);
            count = 1;
            rc = DosFindNext(hdir, &buf, sizeof buf, &count);
        }
        EXPECT_EQ(rc, (APIRET)ERROR_NO_MORE_FILES) << spec;
        if (!names.empty()) {
            EXPECT_EQ(DosFindClose(hdir), (APIRET)NO_ERROR);
        }
        return names;
    }

    pm::test::TempPrefix prefix_;
    fs::path dir_;
};

}  // namespace

TEST(Wildcards, Os2Rules) {
    // clang-format off
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } const cases[] = {
        {"SUNSET.BMP", "*.bmp", true},   {"sunset.bmp", "*.BMP", true},  {"README", "*.*", true},
        {"README", "*", true},           {"a.b.c", "*.c", true},         {"a.b.c", "*.b", false},
        {"ab", "a?", true},              {"a", "a?", true},              {"abc", "a?", false},
        {"a.txt", "a?.txt", true},       {"ab.txt", "a?.txt", true},     {"abc.txt", "a?.txt", false},
        {"x", "x.*", true},              {"x", "x.?", true},             {"xy", "x.*", false},
        {"", "*", true},                 {"name", "", false},            {"lake.bmp", "l*e.bmp", true},
        {"caf\x82.bmp", "CAF\x90.*", true},  // e-acute and E-acute of code page 437
        {"caf\x82.bmp", "CAFE.*", false},     {"\x83.bmp", "\x83.BMP", true},
        // A run before a plain character, whatever its case, ends at any of its places.
        {"a.b.bmp", "*.BMP", true},      {"abab", "*AB", true},          {"aXbxC", "*x*c", true},
        {"aXbXd", "*x*c", false},        {"lake.bmp", "*E.BMP", true},   {"lake", "*e.*", true},
        {"lak", "*e.*", false},          {"\x82t\x82", "*\x90", true},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(pm::dos::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST_F(FindTest, NormalFilesInSortedOrderAsStored) {
    EXPECT_EQ(Find("c:\\bitmaps\\*.BMP"), (std::vector<std::string>{"Sunset.BMP", "lake.bmp", "locked.bmp"}));
    EXPECT_EQ(Find("C:\\BITMAPS\\*.*"),
              (std::vector<std::string>{"README", "Sunset.BMP", "archive.zip", "lake.bmp", "locked.bmp"}));
    EXPECT_EQ(Find("C:\\Bitmaps\\sunset.bmp"), (std::vector<std::string>{"Sunset.BMP"}));
}

// Names alike in their first eight bytes, shorter than eight, and with
// bytes above 0x7F (code page 437 letters) come in the order of their bytes.
TEST_F(FindTest, LongAndShortNamesInTheOrderOfTheirBytes) {
    const fs::path dir = prefix_.Drive('C') / "Order";
    for (const char* name : {"PICTURE10", "PICTURE2", "PICTURE", "PICTUR", "PICTURE1X", "caf\xC3\xA9", "cafe", "Z"})
        WriteFile(dir / name, "x");
    EXPECT_EQ(Find("C:\\Order\\*"), (std::vector<std::string>{"PICTUR", "PICTURE", "PICTURE10", "PICTURE1X", "PICTURE2",
                                                              "Z", "cafe", "caf\x82"}));

    // So they do among hundreds of names that share their first eight
    // bytes in groups (a folder of this size is sorted another way).
    std::vector<std::string> expected = {"PICTUR",   "PICTURE", "PICTURE10", "PICTURE1X",
                                         "PICTURE2", "Z",       "cafe",      "caf\x82"};
    for (int i = 0; i < 600; ++i) {
        const std::string name = "PICTURE" + std::to_string((i * 7) % 600) + "A";
        WriteFile(dir / name, "x");
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Find("C:\\Order\\*"), expected);
}

TEST_F(FindTest, AttributeMaskSelectsHiddenSystemAndDirectories) {
    auto has = [](const std::vector<std::string>& v, const char* n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    const auto all = Find("C:\\Bitmaps\\*", FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY);
    EXPECT_TRUE(has(all, ".hidden.bmp"));
    EXPECT_TRUE(has(all, "Sub.bmp"));
    EXPECT_EQ(Find("C:\\Bitmaps\\*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY), (std::vector<std::string>{"Sub.bmp"}));
    EXPECT_EQ(Find("C:\\Bitmaps\\*", MUST_HAVE_READONLY), (std::vector<std::string>{"locked.bmp"}));
    EXPECT_EQ(Find("C:\\Bitmaps"), (std::vector<std::string>{})) << "a directory is not a normal file";

    // A system file is told by the xattr.
    const fs::path sys = dir_ / "system.bmp";
    WriteFile(sys, "x");
    if (pm::dos::SetFileAttributes(sys, FILE_SYSTEM) != 0) GTEST_SKIP() << "no user xattrs on this file system";
    EXPECT_FALSE(has(Find("C:\\Bitmaps\\*.bmp"), "system.bmp"));
    EXPECT_TRUE(has(Find("C:\\Bitmaps\\*.bmp", FILE_SYSTEM), "system.bmp"));
    struct stat st {};
    ::stat(sys.c_str(), &st);
    EXPECT_EQ(pm::dos::FileAttributes(sys, st), (ULONG)FILE_SYSTEM);
}

TEST_F(FindTest, EntryFieldsAndErrors) {
    HDIR hdir = HDIR_CREATE;
    FILEFINDBUF3 buf{};
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst("C:\\Bitmaps\\locked.bmp", &hdir, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD),
              (APIRET)NO_ERROR);
    EXPECT_EQ(buf.cbFile, 1u);
    EXPECT_EQ(buf.attrFile, (ULONG)(FILE_READONLY | FILE_ARCHIVED));
    EXPECT_GE(buf.fdateLastWrite.year, 40) << "written in this century";
    EXPECT_EQ(DosFindClose(hdir), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFindClose(hdir), (APIRET)ERROR_INVALID_HANDLE);
    count = 1;
    EXPECT_EQ(DosFindNext(hdir, &buf, sizeof buf, &count), (APIRET)ERROR_INVALID_HANDLE);

    struct Case {
        const char* spec;
        APIRET rc;
    } const cases[] = {
        {"C:\\Bitmaps\\*.gif", ERROR_NO_MORE_FILES},
        {"C:\\NoSuchDir\\*.bmp", ERROR_PATH_NOT_FOUND},
        {"Q:\\*.bmp", ERROR_INVALID_DRIVE},
        {"", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        hdir = HDIR_CREATE;
        count = 1;
        EXPECT_EQ(DosFindFirst(c.spec, &hdir, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD), c.rc) << c.spec;
        EXPECT_EQ(count, 0u) << c.spec;
    }
    hdir = HDIR_CREATE;
    count = 1;
    EXPECT_EQ(DosFindFirst("C:\\Bitmaps\\*", &hdir, FILE_NORMAL, &buf, 20, &count, FIL_STANDARD),
              (APIRET)ERROR_BUFFER_OVERFLOW);
}

// Names beyond ASCII are listed in the code page, or with "#HH" for what it
// cannot show, and every listed name finds its file again.
TEST_F(FindTest, NamesComeInTheCodePageAndLeadBackToTheirFiles) {
    const fs::path dir = prefix_.Drive('C') / "Fotos";
    for (const char* name : {"caf\xC3\xA9.bmp", "\xC3\x89t\xC3\xA9.bmp", "\xE6\x97\xA5.bmp", "raw\xE9.bmp", "n#E9.bmp"})
        WriteFile(dir / name, name);
    const std::vector<std::string> listed = {"#E6#97#A5.bmp", "caf\x82.bmp", "n#23E9.bmp", "raw#E9.bmp",
                                             "\x90t\x82.bmp"};
    EXPECT_EQ(Find("C:\\FOTOS\\*.BMP"), listed);
    EXPECT_EQ(Find("C:\\Fotos\\CAF\x90*"), (std::vector<std::string>{"caf\x82.bmp"}));
    EXPECT_EQ(Find("C:\\Fotos\\\x82T\x90.BMP"), (std::vector<std::string>{"\x90t\x82.bmp"}));
    for (const std::string& name : listed) {
        HDIR hdir = HDIR_CREATE;
        FILEFINDBUF3 buf{};
        ULONG count = 1;
        const std::string spec = "C:\\Fotos\\" + name;
        ASSERT_EQ(DosFindFirst(spec.c_str(), &hdir, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD),
                  (APIRET)NO_ERROR)
            << name;
        EXPECT_EQ(std::string(buf.achName), name);
        EXPECT_EQ(buf.cbFile, pm::dos::Os2NameToHost(name).size()) << "the size of the file of that name";
        DosFindClose(hdir);
    }
}

namespace {

// Waits until the clock that stamps files has passed the change time of
// every entry of the folders, so that a search starting now finds them
// all older than itself.
void WaitPastChanges(std::initializer_list<fs::path> dirs) {
    struct timespec newest {};
    for (const fs::path& dir : dirs)
        for (const auto& e : fs::directory_iterator(dir)) {
            struct stat st {};
            ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
            if (st.st_ctim.tv_sec > newest.tv_sec ||
                (st.st_ctim.tv_sec == newest.tv_sec && st.st_ctim.tv_nsec > newest.tv_nsec))
                newest = st.st_ctim;
        }
    for (;;) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > newest.tv_sec || (now.tv_sec == newest.tv_sec && now.tv_nsec > newest.tv_nsec)) return;
        std::this_thread::yield();
    }
}

// Sets an attribute xattr as another process on the system would.
void HideInAnotherProcess(const fs::path& file) {
    const std::string path = file.string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(::setxattr(path.c_str(), pm::dos::kAttrXattr, "34", 2, 0) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

// A folder whose every entry was found plain is noted, and later searches
// read only the xattrs of entries changed since; whatever way an attribute
// arrives after the note, or stood outside the search that wrote it, the
// entry is still reported hidden.
TEST_F(FindTest, AttributesAfterTheNoteAreStillReported) {
    const fs::path elsewhere = prefix_.Drive('C') / "Elsewhere";
    fs::create_directories(elsewhere);
    if (pm::dos::SetFileAttributes(dir_ / "README", FILE_ARCHIVED) != 0 ||
        ::setxattr(elsewhere.c_str(), "user.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user xattrs on this file system";
    struct Case {
        const char* what;
        const char* name;                                       // the entry that ends up hidden
        std::function<void(const fs::path&dir)> before, after;  // around the first search
        bool noted;                                             // the first search leaves a note
    } const cases[] = {
        {"hidden by another process", "LATE.BMP", [](const fs::path& dir) { WriteFile(dir / "LATE.BMP", "x"); },
         [](const fs::path& dir) { HideInAnotherProcess(dir / "LATE.BMP"); }, true},
        {"moved in, hidden from before", "MOVED.BMP",
         [&](const fs::path&) {
             WriteFile(elsewhere / "MOVED.BMP", "x");
             ASSERT_EQ(pm::dos::SetFileAttributes(elsewhere / "MOVED.BMP", FILE_HIDDEN | FILE_ARCHIVED), 0);
         },
         [&](const fs::path& dir) { fs::rename(elsewhere / "MOVED.BMP", dir / "MOVED.BMP"); }, true},
        {"hidden through another link, which then goes", "LINKED.BMP",
         [&](const fs::path& dir) {
             WriteFile(dir / "LINKED.BMP", "x");
             fs::create_hard_link(dir / "LINKED.BMP", elsewhere / "LINK.BMP");
         },
         [&](const fs::path&) {
             HideInAnotherProcess(elsewhere / "LINK.BMP");
             fs::remove(elsewhere / "LINK.BMP");
         },
         true},
        {"a folder hidden in from before takes the noted one's place", "OLD.BMP",
         [&](const fs::path& dir) {
             const fs::path other = dir.string() + ".other";
             WriteFile(other / "PLAIN.BMP", "x");
             WriteFile(other / "OLD.BMP", "x");
             ASSERT_EQ(pm::dos::SetFileAttributes(other / "OLD.BMP", FILE_HIDDEN | FILE_ARCHIVED), 0);
         },
         [&](const fs::path& dir) {
             fs::rename(dir, dir.string() + ".gone");
             fs::rename(dir.string() + ".other", dir);
         },
         true},
        {"hidden from before, outside the first search's pattern", "EARLY.TXT",
         [](const fs::path& dir) {
             WriteFile(dir / "EARLY.TXT", "x");
             ASSERT_EQ(pm::dos::SetFileAttributes(dir / "EARLY.TXT", FILE_HIDDEN | FILE_ARCHIVED), 0);
         },
         nullptr, false},
    };
    // Folders of a few entries are noted here, as large ones are.
    struct Restore {
        const size_t minimum = pm::dos::NotedFolderMinimum();
        ~Restore() { pm::dos::SetNotedFolderMinimumForTesting(minimum); }
    } restore;
    pm::dos::SetNotedFolderMinimumForTesting(0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "Noted" + std::to_string(++n);
        const fs::path dir = prefix_.Drive('C') / folder;
        WriteFile(dir / "PLAIN.BMP", "x");
        c.before(dir);
        WaitPastChanges({dir, elsewhere});
        const std::string os2 = "C:\\" + folder + "\\";
        Find((os2 + "*.BMP").c_str());
        EXPECT_EQ(fs::exists(pm::dos::FolderNoteFile(dir)), c.noted);
        EXPECT_EQ(::listxattr(dir.c_str(), nullptr, 0), 0) << "the note is the prefix's, not the folder's";
        if (c.after) c.after(dir);
        EXPECT_EQ(Find((os2 + "*").c_str()), (std::vector<std::string>{"PLAIN.BMP"}));
        EXPECT_EQ(Find((os2 + "*").c_str(), FILE_HIDDEN), (std::vector<std::string>{c.name, "PLAIN.BMP"}));
        FILESTATUS3 info{};
        ASSERT_EQ(DosQueryPathInfo((os2 + c.name).c_str(), FIL_STANDARD, &info, sizeof info), (APIRET)NO_ERROR);
        EXPECT_EQ(info.attrFile, (ULONG)(FILE_HIDDEN | FILE_ARCHIVED));
    }
}

// A note is trusted only as written in this boot at a time the clock has
// passed. One written while the clock was ahead goes when it is read, so it
// is not trusted later, once the clock passes it again and entries hidden
// in between would lie before it.
TEST_F(FindTest, ANoteAheadOfTheClockGoesAndOneOfAnotherBootIsNotTrusted) {
    const int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    struct CloseDir {
        int fd;
        ~CloseDir() {
            ::close(fd);
            pm::dos::SetBootIdForTesting("");
        }
    } closeDir{dirFd};
    if (!pm::dos::KeepsNotes(dirFd)) GTEST_SKIP() << "no notes on this file system";
    const pm::dos::NoteTime now = pm::dos::CoarseNow();
    struct Case {
        const char* what;
        pm::dos::NoteTime written;
        const char* bootAtRead;  // "" for the boot it was written in
        bool trusted, kept;
    } const cases[] = {
        {"written at the time of the search", now, "", true, true},
        {"written two hours ahead of the clock", {now.sec + 7200, now.nsec}, "", false, false},
        {"written in another boot", now, "1f0e7e5a-0000-4000-8000-000000000000", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pm::dos::SetBootIdForTesting("");
        pm::dos::WriteFolderNote(dirFd, dir_, c.written);
        if (!fs::exists(pm::dos::FolderNoteFile(dir_))) GTEST_SKIP() << "the folder has no birth time here";
        pm::dos::SetBootIdForTesting(c.bootAtRead);
        const std::optional<pm::dos::NoteTime> read = pm::dos::ReadFolderNote(dirFd, dir_);
        EXPECT_EQ(read.has_value(), c.trusted);
        if (read) {
            EXPECT_EQ(read->sec, c.written.sec);
        }
        EXPECT_EQ(fs::exists(pm::dos::FolderNoteFile(dir_)), c.kept);
        pm::dos::RemoveFolderNote(dirFd, dir_);
    }
}
