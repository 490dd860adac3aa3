#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/AtomicFile.h"
#include "os2.h"
#include "platform/dos/TempPrefix.h"
#include "platform/prf/Fixtures.h"

namespace fs = std::filesystem;
using pm::dos::SaveFault;
using pm::dos::SaveStep;
using pm::test::ReadBytes;

namespace {

class AtomicSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        dir_ = prefix_.Drive('C') / "OS2";
        hini_ = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\SAVE.INI");
        ASSERT_NE(hini_, NULLHANDLE);
        ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "old value"));
        old_ = ReadBytes(dir_ / "SAVE.INI");
    }
    void TearDown() override {
        pm::dos::SetSaveFaultForTesting(std::nullopt);
        PrfCloseProfile(hini_);
    }

    std::string Value() {
        char buf[32] = {};
        PrfQueryProfileString(hini_, "App", "Key", "<none>", buf, sizeof buf);
        return buf;
    }

    size_t FilesInDir() {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    pm::test::TempPrefix prefix_;
    fs::path dir_;
    HINI hini_ = NULLHANDLE;
    std::vector<uint8_t> old_;
};

}  // namespace

// A save that fails at any step, or after any number of bytes, leaves the
// old file whole, the old content in memory, and no temporary file.
TEST_F(AtomicSave, AFailedSaveAtAnyPointKeepsTheOldFile) {
    const size_t files = FilesInDir();
    std::vector<SaveFault> faults = {
        {SaveStep::Open, 0}, {SaveStep::Sync, 0}, {SaveStep::Close, 0}, {SaveStep::Rename, 0}};
    const size_t newSize = old_.size() + 1;  // "new value!" is one byte longer
    for (size_t n = 0; n < newSize; ++n) faults.push_back({SaveStep::Write, n});
    for (const auto& fault : faults) {
        pm::dos::SetSaveFaultForTesting(fault);
        EXPECT_FALSE(PrfWriteProfileString(hini_, "App", "Key", "new value!"))
            << "step " << static_cast<int>(fault.step) << " byte " << fault.bytesBeforeFailure;
        EXPECT_EQ(ReadBytes(dir_ / "SAVE.INI"), old_);
        EXPECT_EQ(Value(), "old value");
        EXPECT_EQ(FilesInDir(), files) << "a temporary file was left behind";
    }
    // Enough bytes for the whole file: the save goes through.
    pm::dos::SetSaveFaultForTesting(SaveFault{SaveStep::Write, newSize});
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "new value!"));
    pm::dos::SetSaveFaultForTesting(std::nullopt);
    EXPECT_EQ(Value(), "new value!");
    HINI fresh = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\SAVE.INI");
    ASSERT_NE(fresh, NULLHANDLE);
    EXPECT_EQ(ReadBytes(dir_ / "SAVE.INI").size(), newSize);
    PrfCloseProfile(fresh);
}

// A write that leaves the profile as it is (a program storing the same
// settings as it ends) neither replaces nor flushes the file; any change
// does, and a profile removed meanwhile is made again.
TEST_F(AtomicSave, AWriteThatChangesNothingLeavesTheFileAlone) {
    const fs::path file = dir_ / "SAVE.INI";
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    struct Case {
        const char* value;
        bool removedFirst;
        bool replaced;
    } const cases[] = {{"old value", false, false},
                       {"new", false, true},
                       {"new", false, false},
                       {"old value", false, true},
                       {"old value", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.removedFirst ? ", file removed first" : ""));
        if (c.removedFirst) {
            ASSERT_TRUE(fs::remove(file));
        }
        const ino_t before = inode();
        // A flush that would fail shows whether the write tried one.
        pm::dos::SetSaveFaultForTesting(SaveFault{SaveStep::Sync, 0});
        EXPECT_EQ(PrfWriteProfileString(hini_, "App", "Key", c.value), !c.replaced);
        pm::dos::SetSaveFaultForTesting(std::nullopt);
        ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", c.value));
        EXPECT_EQ(Value(), c.value);
        EXPECT_EQ(inode() != before, c.replaced);
    }
}

TEST_F(AtomicSave, ReplacedFileIsANewFileNotAnOverwrite) {
    // A reader holding the old file keeps seeing the old bytes.
    std::ifstream reader(dir_ / "SAVE.INI", std::ios::binary);
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "other"));
    std::vector<uint8_t> seen{std::istreambuf_iterator<char>(reader), {}};
    EXPECT_EQ(seen, old_);
}

// A save keeps the file's permissions and, where the process may give it,
// its owner: a private profile stays private, a shared one stays shared.
TEST_F(AtomicSave, ASaveKeepsTheModeAndOwnerOfTheFile) {
    const fs::path file = dir_ / "SAVE.INI";
    const bool privileged = ::geteuid() == 0;
    for (const unsigned mode : {0600u, 0640u, 0604u, 0664u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        // Owner and group of another user, which only a privileged process can keep.
        const uid_t uid = privileged ? 4242 : ::geteuid();
        const gid_t gid = privileged ? 4343 : ::getegid();
        ASSERT_EQ(::chown(file.c_str(), uid, gid), 0);
        ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", ("value " + std::to_string(mode)).c_str()));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_gid, gid);
        EXPECT_NE(ReadBytes(file), old_) << "the save went through";
    }
    // A new file gets the usual mode of a new file.
    const fs::path fresh = dir_ / "FRESH.BIN";
    const uint8_t byte = 1;
    const mode_t mask = ::umask(022);
    ASSERT_EQ(pm::dos::WriteFileAtomic(fresh, {&byte, 1}), 0);
    ASSERT_EQ(pm::dos::WriteFileAtomic(dir_ / "PRIVATE.BIN", {&byte, 1}, std::nullopt, 0600), 0);
    ::umask(mask);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(dir_ / "PRIVATE.BIN").permissions(), fs::perms(0600));
}
