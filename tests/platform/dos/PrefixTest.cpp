/*
 * Checks how a prefix, the host folder holding pm.conf and the drives, is laid out on first use,
 * kept on later starts and seen through DriveRoot and DosQuerySysInfo. Each test makes its own
 * TempPrefix, with settings text where the defaults won't do, and then reads the result from the
 * host's files. The prefix in use is state of the whole process, so the order in which prefixes
 * are made and EnsurePrefix is called matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "bsedos.h"
#include "dos/Prefix.h"
#include "dos/Environment.h"
#include "platform/dos/TempPrefix.h"
#include "support/Watchdog.h"

namespace fs = std::filesystem;
using pm::test::ReadFile;
using pm::test::TempPrefix;
using pm::test::WriteFile;

namespace {

int g_setupRuns = 0;
void CountSetup() { ++g_setupRuns; }

// Drives count from 1 for A:, so C: gives 3 and D: gives 4. First and last index are the same,
// which asks for a single ULONG.
ULONG BootDriveNumber() {
    ULONG drive = 0;
    EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive), (APIRET)NO_ERROR);
    return drive;
}

}  // namespace

TEST(Prefix, FirstStartLaysOutTheBootDrive) {
    TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    EXPECT_TRUE(fs::is_regular_file(prefix.Root() / "pm.conf"));
    EXPECT_TRUE(fs::is_directory(prefix.Drive('C') / "OS2" / "BITMAP"));
    const std::string config = ReadFile(prefix.Drive('C') / "CONFIG.SYS");
    EXPECT_NE(config.find("SET PATH=C:\\OS2"), std::string::npos) << config;
    EXPECT_EQ(BootDriveNumber(), 3u);
    ASSERT_TRUE(pm::dos::DriveRoot('z'));
    EXPECT_EQ(*pm::dos::DriveRoot('Z'), fs::path("/"));
}

TEST(Prefix, LayoutIsKeptOnLaterStarts) {
    TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    // The new text has nothing of the default CONFIG.SYS, so a layout written a second time would
    // show in the comparison.
    WriteFile(prefix.Drive('C') / "CONFIG.SYS", "SET MINE=1\r\n");
    pm::dos::SetPrefixForTesting(prefix.Root());  // as a new process on the same prefix
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    EXPECT_EQ(ReadFile(prefix.Drive('C') / "CONFIG.SYS"), "SET MINE=1\r\n");
}

// A FIFO in place of the prefix's settings file or of CONFIG.SYS is
// refused at once, named, and left where it is.
TEST(Prefix, FifosInPlaceOfItsFilesAreRefusedWithoutWaiting) {
    pm::test::Watchdog watchdog(20, "the prefix waited on a FIFO");
    {
        TempPrefix prefix;
        // Must come before EnsurePrefix: mkfifo fails on a name that already exists.
        ASSERT_EQ(::mkfifo((prefix.Root() / "pm.conf").c_str(), 0600), 0);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(pm::dos::EnsurePrefix());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find((prefix.Root() / "pm.conf").string() + ": a FIFO"), std::string::npos) << said;
    }
    TempPrefix prefix;
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    fs::remove(prefix.Drive('C') / "CONFIG.SYS");
    ASSERT_EQ(::mkfifo((prefix.Drive('C') / "CONFIG.SYS").c_str(), 0600), 0);
    pm::dos::SetPrefixForTesting(prefix.Root());  // as a new process on the same prefix
    ASSERT_TRUE(pm::dos::EnsurePrefix());
    // The default CONFIG.SYS sets PATH, so a null here shows that nothing was taken from it.
    EXPECT_EQ(pm::dos::ScanEnvironment("PATH"), nullptr);
    struct stat st {};
    // lstat looks at the entry without opening it, so the check itself cannot wait on the FIFO.
    ASSERT_EQ(::lstat((prefix.Drive('C') / "CONFIG.SYS").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Prefix, BootDriveFromTheSettingsFile) {
    TempPrefix prefix("boot_drive = D\n");
    // EnsurePrefix is not called first: the query alone has to bring about the layout checked
    // below.
    EXPECT_EQ(BootDriveNumber(), 4u);
    EXPECT_TRUE(fs::is_directory(prefix.Drive('D') / "OS2" / "BITMAP"));
    EXPECT_FALSE(fs::exists(prefix.Drive('C')));
    EXPECT_NE(ReadFile(prefix.Drive('D') / "CONFIG.SYS").find("D:\\OS2"), std::string::npos);
}

TEST(Prefix, DriveMappedToAHostFolder) {
    TempPrefix other;  // only a folder here; the prefix below is the one in use
    const fs::path pictures = other.Root() / "pictures";
    fs::create_directories(pictures);
    TempPrefix prefix("drive P = " + pictures.string() + "\n");
    ASSERT_TRUE(pm::dos::DriveRoot('P'));
    EXPECT_EQ(*pm::dos::DriveRoot('P'), pictures);
    EXPECT_FALSE(pm::dos::DriveRoot('Z')) << "a settings file without Z: has no Z:";
    EXPECT_FALSE(pm::dos::DriveRoot('Q'));
}

TEST(Prefix, SetupStepsRunOncePerPrefix) {
    pm::dos::AddPrefixSetupStep(&CountSetup);
    // The step stays registered across prefixes, and the count is not reset between them: one run
    // for each of the two prefixes makes 2.
    g_setupRuns = 0;
    {
        TempPrefix prefix;
        pm::dos::EnsurePrefix();
        pm::dos::EnsurePrefix();
        EXPECT_EQ(g_setupRuns, 1);
    }
    TempPrefix next;
    pm::dos::EnsurePrefix();
    EXPECT_EQ(g_setupRuns, 2);
}

TEST(SysInfo, RangesAndBuffers) {
    TempPrefix prefix;
    ULONG values[3] = {};
    // With OS/2's numbers 5 and 11 this asks for 5 to 7, three values that exactly fill the array.
    ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_VERSION_MAJOR - 4, values, sizeof values), (APIRET)NO_ERROR);
    EXPECT_EQ(values[0], 3u);
    struct Case {
        ULONG first, last, cb;
        APIRET rc;
    } const cases[] = {
        {0, 1, 16, ERROR_INVALID_PARAMETER},
        {QSV_MAX + 1, QSV_MAX + 1, 16, ERROR_INVALID_PARAMETER},
        {QSV_BOOT_DRIVE, QSV_BOOT_DRIVE - 1, 16, ERROR_INVALID_PARAMETER},
        {QSV_BOOT_DRIVE, QSV_BOOT_DRIVE + 1, 4, ERROR_BUFFER_OVERFLOW},
        {QSV_PAGE_SIZE, QSV_PAGE_SIZE, 4, NO_ERROR},
    };
    for (const auto& c : cases) {
        ULONG buf[4] = {};
        EXPECT_EQ(DosQuerySysInfo(c.first, c.last, buf, c.cb), c.rc) << c.first << ".." << c.last;
    }
}
