#include <gtest/gtest.h>

#include "dos/PathMap.h"
#include "platform/dos/TempPrefix.h"

namespace fs = std::filesystem;
using pm::test::ScopedCwd;
using pm::test::TempPrefix;
using pm::test::WriteFile;

namespace {

class PathMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        c_ = prefix_.Drive('C');
        WriteFile(c_ / "OS2" / "Bitmap" / "Sunset.BMP", "x");
        WriteFile(c_ / "My Pictures" / "\xC3\x89t\xC3\xA9.bmp", "x");
        fs::create_directories(c_ / "OS2" / "BITMAP" / "..");  // BITMAP from the layout stays beside Bitmap
    }

    std::string Host(std::string_view os2, unsigned flags = pm::dos::kMapDefault) {
        fs::path host;
        const APIRET rc = pm::dos::MapToHost(os2, host, flags);
        if (rc != NO_ERROR) return "rc " + std::to_string(rc);
        return host.lexically_relative(prefix_.Root()).string();
    }

    TempPrefix prefix_;
    fs::path c_;
};

}  // namespace

TEST_F(PathMapTest, Os2PathsFindStoredNamesWhateverTheirCase) {
    struct Case {
        const char* os2;
        const char* host;  // relative to the prefix
    } const cases[] = {
        {"C:\\OS2\\Bitmap\\Sunset.BMP", "drive_c/OS2/Bitmap/Sunset.BMP"},
        {"c:\\os2\\bitmap\\SUNSET.bmp", "drive_c/OS2/BITMAP/SUNSET.bmp"},  // exact "BITMAP" exists too
        {"c:/os2/Bitmap/sunset.bmp", "drive_c/OS2/Bitmap/Sunset.BMP"},
        {"C:\\OS2\\.\\..\\os2\\\\Bitmap\\", "drive_c/OS2/Bitmap"},
        {"C:\\..\\..\\config.sys", "drive_c/CONFIG.SYS"},
        {"C:\\os2\\New Folder\\File.Txt", "drive_c/OS2/New Folder/File.Txt"},
        {"c:\\my pictures\\\xC3\x89t\xC3\xA9.BMP", "drive_c/My Pictures/\xC3\x89t\xC3\xA9.bmp"},
        {"C:", "drive_c"},
        {"C:\\", "drive_c"},
    };
    for (const auto& c : cases) EXPECT_EQ(Host(c.os2), c.host) << c.os2;
}

TEST_F(PathMapTest, BadPathsAreRefusedPlainly) {
    const std::string longName(CCHMAXPATHCOMP, 'a');
    std::string longPath = "C:";
    while (longPath.size() < CCHMAXPATH) longPath += "\\abcdefgh";
    struct Case {
        std::string os2;
        APIRET rc;
    } const cases[] = {
        {"Q:\\file", ERROR_INVALID_DRIVE},
        {"1:\\file", ERROR_INVALID_DRIVE},
        {"C:\\a<b", ERROR_INVALID_NAME},
        {"C:\\a|b", ERROR_INVALID_NAME},
        {"C:\\dir\\a*b", ERROR_INVALID_NAME},
        {"C:\\a\"b", ERROR_INVALID_NAME},
        {std::string("C:\\a\x01", 5), ERROR_INVALID_NAME},
        {"C:\\x:y", ERROR_INVALID_NAME},
        {"\\\\server\\share\\file", ERROR_BAD_PATHNAME},
        {"C:\\" + longName, ERROR_FILENAME_EXCED_RANGE},
        {longPath, ERROR_FILENAME_EXCED_RANGE},
        {"", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        fs::path host;
        EXPECT_EQ(pm::dos::MapToHost(c.os2, host), c.rc) << c.os2;
    }
    EXPECT_EQ(Host("C:\\" + std::string(CCHMAXPATHCOMP - 1, 'a')), "drive_c/" + std::string(CCHMAXPATHCOMP - 1, 'a'));
}

TEST_F(PathMapTest, PatternsKeepTheirWildcardsInTheLastName) {
    EXPECT_EQ(Host("c:\\os2\\bitmap\\*.BMP", pm::dos::kMapPattern), "drive_c/OS2/BITMAP/*.BMP");
    EXPECT_EQ(Host("c:\\os*\\x.bmp", pm::dos::kMapPattern), "rc " + std::to_string(ERROR_INVALID_NAME));
}

TEST_F(PathMapTest, RelativePathsStartAtTheCurrentDirectory) {
    ScopedCwd cwd(c_ / "OS2");
    EXPECT_EQ(pm::dos::CurrentDirectory(), "C:\\OS2");
    EXPECT_EQ(pm::dos::CurrentDrive(), 'C');
    struct Case {
        const char* os2;
        const char* host;
    } const cases[] = {
        {"bitmap\\sunset.bmp", "drive_c/OS2/BITMAP/sunset.bmp"},
        {"Bitmap\\sunset.bmp", "drive_c/OS2/Bitmap/Sunset.BMP"},
        {"C:Bitmap", "drive_c/OS2/Bitmap"},
        {"..\\config.sys", "drive_c/CONFIG.SYS"},
        {"\\CONFIG.SYS", "drive_c/CONFIG.SYS"},
        {".", "drive_c/OS2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Host(c.os2), c.host) << c.os2;
}

TEST_F(PathMapTest, HostPathsGetTheirClosestDrive) {
    struct Case {
        fs::path host;
        std::string os2;
    } const cases[] = {
        {c_ / "OS2" / "Bitmap", "C:\\OS2\\Bitmap"},
        {c_, "C:\\"},
        {"/", "Z:\\"},
        {"/etc/hostname", "Z:\\etc\\hostname"},
        {c_ / "OS2" / ".." / "OS2", "C:\\OS2"},
    };
    for (const auto& c : cases) {
        std::string os2;
        ASSERT_EQ(pm::dos::MapToOs2(c.host, os2), (APIRET)NO_ERROR) << c.host;
        EXPECT_EQ(os2, c.os2) << c.host;
    }
    std::string os2;
    EXPECT_EQ(pm::dos::MapToOs2(c_ / "back\\slash", os2), (APIRET)ERROR_INVALID_NAME);
    EXPECT_EQ(pm::dos::MapToOs2(c_ / "a*b", os2), (APIRET)ERROR_INVALID_NAME);
    fs::path deep = c_;
    while (deep.string().size() < c_.string().size() + CCHMAXPATH) deep /= "abcdefgh";
    EXPECT_EQ(pm::dos::MapToOs2(deep, os2), (APIRET)ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(PathMapTest, HostAndOs2FormsRoundTrip) {
    for (const fs::path& host : {c_ / "OS2" / "Bitmap" / "Sunset.BMP", c_ / "My Pictures", fs::path("/usr/bin")}) {
        std::string os2;
        ASSERT_EQ(pm::dos::MapToOs2(host, os2), (APIRET)NO_ERROR);
        fs::path back;
        ASSERT_EQ(pm::dos::MapToHost(os2, back), (APIRET)NO_ERROR);
        EXPECT_EQ(back, host) << os2;
    }
}

TEST_F(PathMapTest, WorkingDirectoryOutsideEveryDriveFallsBackToTheBootRoot) {
    TempPrefix other;
    TempPrefix noZ("drive C = drive_c\n");
    ScopedCwd cwd(other.Root());
    EXPECT_EQ(pm::dos::CurrentDirectory(), "C:\\");
}
