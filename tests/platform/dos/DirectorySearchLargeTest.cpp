// Directory search over a directory large enough to be looked up in runs
// shared among threads, on one processor and on several, and over links,
// whose entry type does not tell what they point to.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bsedos.h"
#include "dos/Attributes.h"
#include "dos/FolderNotes.h"
#include "platform/dos/TempPrefix.h"

namespace fs = std::filesystem;
using pm::test::WriteFile;

namespace {

struct Found {
    ULONG attributes;
    ULONG cbFile;
};

// Every entry a search returns by name, asking for up to `perCall` entries
// in a buffer of 64 KB each call, walking the chain of entries.
std::vector<std::pair<std::string, Found>> Search(const std::string& spec, ULONG mask, ULONG perCall) {
    std::vector<std::pair<std::string, Found>> found;
    std::vector<unsigned char> buf(65536);
    HDIR hdir = HDIR_CREATE;
    ULONG count = perCall;
    APIRET rc = DosFindFirst(spec.c_str(), &hdir, mask, buf.data(), ULONG(buf.size()), &count, FIL_STANDARD);
    while (rc == NO_ERROR) {
        EXPECT_GE(count, 1u);
        EXPECT_LE(count, perCall);
        const unsigned char* at = buf.data();
        for (ULONG i = 0; i < count; ++i) {
            FILEFINDBUF3 entry;
            std::memcpy(&entry, at, std::min<size_t>(sizeof entry, buf.data() + buf.size() - at));
            found.push_back({entry.achName, {entry.attrFile, entry.cbFile}});
            at += entry.oNextEntryOffset;
        }
        count = perCall;
        rc = DosFindNext(hdir, buf.data(), ULONG(buf.size()), &count);
    }
    EXPECT_EQ(rc, (APIRET)ERROR_NO_MORE_FILES) << spec;
    if (!found.empty()) {
        EXPECT_EQ(DosFindClose(hdir), (APIRET)NO_ERROR);
    }
    return found;
}

// Runs the calling thread (and the threads it starts) on the first n of its
// processors for its lifetime; 0 keeps them all.
class OnProcessors {
public:
    explicit OnProcessors(unsigned n) {
        sched_getaffinity(0, sizeof saved_, &saved_);
        if (n == 0) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        unsigned kept = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && kept < n; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &set);
                ++kept;
            }
        sched_setaffinity(0, sizeof set, &set);
    }
    ~OnProcessors() { sched_setaffinity(0, sizeof saved_, &saved_); }

private:
    cpu_set_t saved_;
};

// Makes files F00000.BMP on in dir, in a scattered order.
void MakeFiles(const fs::path& dir, int n) {
    fs::create_directories(dir);
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.BMP", (i * 7919) % n);
        WriteFile(dir / name, "");
    }
}

}  // namespace

TEST(FindLargeDirectory, EveryEntryOnceInOrderWithItsOwnAttributesAndSize) {
    pm::test::TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path dir = prefix.Drive('C') / "Big";
    fs::create_directories(dir);

    // Entry i: a directory every 50th, else a file of i % 5 bytes (a
    // directory's size is the host's); read-only every 9th; system every
    // 13th and hidden every 17th through the xattr.
    constexpr int kEntries = 5000;
    bool xattrs = true;
    std::map<std::string, Found> expected;
    for (int i = kEntries - 1; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%05d.DAT", i);
        const fs::path path = dir / name;
        ULONG attr = 0;
        ULONG size = 0;
        if (i % 50 == 0) {
            fs::create_directory(path);
            attr = FILE_DIRECTORY;
        } else {
            size = ULONG(i % 5);
            WriteFile(path, std::string(size, 'x'));
            attr = FILE_ARCHIVED;
        }
        ULONG kept = attr & FILE_ARCHIVED;
        if (xattrs && i % 13 == 0) kept |= FILE_SYSTEM;
        if (xattrs && i % 17 == 0) kept |= FILE_HIDDEN;
        if (kept != (attr & FILE_ARCHIVED) && pm::dos::SetFileAttributes(path, kept) != 0) {
            xattrs = false;  // the file system keeps no user xattrs: test the rest
            pm::dos::SetFileAttributes(path, attr & FILE_ARCHIVED);
            kept = attr & FILE_ARCHIVED;
        }
        attr = (attr & FILE_DIRECTORY) | kept;
        if (i % 9 == 0) {
            fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            attr |= FILE_READONLY;
        }
        expected[name] = {attr, size};
    }

    struct Case {
        ULONG mask;
        ULONG perCall;
    } const cases[] = {
        {FILE_NORMAL, 1},
        {FILE_NORMAL | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY, 1},
        {FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY, 700},
        {MUST_HAVE_READONLY | FILE_DIRECTORY, 100},
        {MUST_HAVE_SYSTEM | FILE_SYSTEM | FILE_HIDDEN, 3},
    };
    // Alone, the search makes every lookup itself; with helpers, they share
    // them while the names are handed out.
    for (unsigned processors : {1u, 2u, 0u})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << processors << " processors (0: all)");
            const OnProcessors on(processors);
            std::vector<std::pair<std::string, Found>> want;
            const ULONG mayHave = (c.mask & 0xFF) | FILE_READONLY | FILE_ARCHIVED;
            const ULONG mustHave = c.mask >> 8;
            for (const auto& [name, f] : expected)
                if (!(f.attributes & ~mayHave) && (f.attributes & mustHave) == mustHave) want.push_back({name, f});
            const auto got = Search("C:\\BIG\\n*.dat", c.mask, c.perCall);
            ASSERT_EQ(got.size(), want.size()) << "mask " << std::hex << c.mask;
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].first, want[i].first) << "mask " << std::hex << c.mask;
                EXPECT_EQ(got[i].second.attributes, want[i].second.attributes) << got[i].first;
                if (!(want[i].second.attributes & FILE_DIRECTORY)) {
                    EXPECT_EQ(got[i].second.cbFile, want[i].second.cbFile) << got[i].first;
                }
            }
        }
    if (!xattrs) GTEST_SKIP() << "no user xattrs on this file system: hidden and system files untested";
}

TEST(FindLargeDirectory, LinksCountAsWhatTheyPointTo) {
    pm::test::TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    const fs::path dir = prefix.Drive('C') / "Links";
    WriteFile(dir / "file", "abc");
    fs::create_directory(dir / "dir");
    fs::create_symlink(dir / "file", dir / "tofile");
    fs::create_symlink(dir / "dir", dir / "todir");
    fs::create_symlink(dir / "missing", dir / "dangling");

    struct Case {
        ULONG mask;
        std::vector<std::string> names;
    } const cases[] = {
        {FILE_NORMAL, {"file", "tofile"}},
        {FILE_DIRECTORY, {"dir", "file", "todir", "tofile"}},
        {MUST_HAVE_DIRECTORY | FILE_DIRECTORY, {"dir", "todir"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& [name, f] : Search("C:\\Links\\*", c.mask, 1)) {
            names.push_back(name);
            EXPECT_EQ(f.attributes & FILE_DIRECTORY, name.ends_with("dir") ? ULONG(FILE_DIRECTORY) : 0) << name;
            if (name.ends_with("file")) {
                EXPECT_EQ(f.cbFile, 3u) << name;
            }
        }
        EXPECT_EQ(names, c.names) << "mask " << std::hex << c.mask;
    }
}

// A search given up before its end, closed or replaced by a new search on
// its handle, still finishes its lookups: the folder's note, which needs
// them all, is written, and the new search lists every name.
TEST(FindLargeDirectory, ASearchGivenUpEarlyStillNotesTheFolder) {
    pm::test::TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    constexpr int kFiles = 3000;
    for (unsigned processors : {1u, 2u, 0u}) {
        SCOPED_TRACE(testing::Message() << processors << " processors (0: all)");
        const OnProcessors on(processors);
        for (bool replaced : {false, true}) {
            const std::string folder = "Given" + std::to_string(processors) + (replaced ? "R" : "C");
            const fs::path dir = prefix.Drive('C') / folder;
            MakeFiles(dir, kFiles);
            const std::string spec = "C:\\" + folder + "\\*.BMP";
            HDIR hdir = HDIR_CREATE;
            FILEFINDBUF3 buf{};
            ULONG count = 1;
            ASSERT_EQ(DosFindFirst(spec.c_str(), &hdir, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD),
                      (APIRET)NO_ERROR);
            EXPECT_STREQ(buf.achName, "F00000.BMP");
            if (replaced) {
                // The same handle takes a new search of the same folder.
                count = 1;
                ASSERT_EQ(DosFindFirst(spec.c_str(), &hdir, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD),
                          (APIRET)NO_ERROR);
                int listed = 1;
                for (count = 1; DosFindNext(hdir, &buf, sizeof buf, &count) == NO_ERROR; count = 1) ++listed;
                EXPECT_EQ(listed, kFiles);
            }
            ASSERT_EQ(DosFindClose(hdir), (APIRET)NO_ERROR);
            const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool notes = pm::dos::KeepsNotes(dirFd);
            ::close(dirFd);
            if (!notes) GTEST_SKIP() << "no folder notes on this file system";
            EXPECT_TRUE(fs::exists(pm::dos::FolderNoteFile(dir))) << folder;
        }
    }
}
