#include <gtest/gtest.h>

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
    std::vector<SaveFault> faults = {{SaveStep::Open, 0}, {SaveStep::Sync, 0}, {SaveStep::Close, 0},
                                     {SaveStep::Rename, 0}};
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

TEST_F(AtomicSave, ReplacedFileIsANewFileNotAnOverwrite) {
    // A reader holding the old file keeps seeing the old bytes.
    std::ifstream reader(dir_ / "SAVE.INI", std::ios::binary);
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "other"));
    std::vector<uint8_t> seen{std::istreambuf_iterator<char>(reader), {}};
    EXPECT_EQ(seen, old_);
}
