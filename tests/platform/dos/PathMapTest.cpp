/*
 * Checks how file names are translated between OS/2 and the host: whole paths with their drives,
 * single names in code page 437, and text for the terminal. The path tests share a fixture that
 * lays out a prefix and plants files whose names differ in case or hold accents. The name tests
 * are plain string conversions and set up no prefix.
 */
#include <gtest/gtest.h>

#include <cstring>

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
        // Members are built before SetUp runs, so prefix_ is already in use and the layout goes
        // into the temporary folder.
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        c_ = prefix_.Drive('C');
        WriteFile(c_ / "OS2" / "Bitmap" / "Sunset.BMP", "x");
        WriteFile(c_ / "My Pictures" / "\xC3\x89t\xC3\xA9.bmp", "x");
        fs::create_directories(c_ / "OS2" / "BITMAP" / "..");  // BITMAP from the layout stays beside Bitmap
    }

    // Gives the mapped path relative to the prefix root, so that the tables do not depend on where
    // the temporary folder is. A failure comes back as "rc " and the code, which then shows up in
    // the comparison. The relative path is worked out from the text alone, so the file need not
    // exist.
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

// An exact name wins over one that differs in case, and a name with no stored match stays as
// written. Both Bitmap and BITMAP exist: "Bitmap" leads to the first, where sunset.bmp is found as
// Sunset.BMP, while "bitmap" comes out as BITMAP, which holds no such file, so SUNSET.bmp is kept.
// Going up from the root stays at the root.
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
        // The host's "Été.bmp" (UTF-8) is "\x90t\x82.bmp" in code page 437, where
        // e-acute (0x82) and E-acute (0x90) are one letter in two cases.
        {"c:\\my pictures\\\x90t\x82.BMP", "drive_c/My Pictures/\xC3\x89t\xC3\xA9.bmp"},
        {"c:\\MY PICTURES\\\x82T\x90.bmp", "drive_c/My Pictures/\xC3\x89t\xC3\xA9.bmp"},
        {"C:", "drive_c"},
        {"C:\\", "drive_c"},
    };
    for (const auto& c : cases) EXPECT_EQ(Host(c.os2), c.host) << c.os2;
}

TEST_F(PathMapTest, BadPathsAreRefusedPlainly) {
    // The limit counts the closing zero, so a name of CCHMAXPATHCOMP letters is one too long. The
    // last check of this test shows that one letter fewer is accepted.
    const std::string longName(CCHMAXPATHCOMP, 'a');
    // Grows by nine characters a step, a backslash and eight letters, so each name is short and
    // only the total length can be refused.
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
    // The folders before the pattern are still matched to stored names, but the pattern itself is
    // kept as written.
    EXPECT_EQ(Host("c:\\os2\\bitmap\\*.BMP", pm::dos::kMapPattern), "drive_c/OS2/BITMAP/*.BMP");
    EXPECT_EQ(Host("c:\\os*\\x.bmp", pm::dos::kMapPattern), "rc " + std::to_string(ERROR_INVALID_NAME));
}

TEST_F(PathMapTest, RelativePathsStartAtTheCurrentDirectory) {
    // The OS/2 current directory follows the host's working directory. This object goes out of
    // scope with the test body, before the fixture destroys prefix_.
    ScopedCwd cwd(c_ / "OS2");
    EXPECT_EQ(pm::dos::CurrentDirectory(), "C:\\OS2");
    EXPECT_EQ(pm::dos::CurrentDrive(), 'C');
    // "C:Bitmap" has no backslash after the drive and so continues from the current directory of
    // C:, while "\CONFIG.SYS" starts at the root of the current drive.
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

// Z: is the host root, so everything on C: could be named through Z: as well. The drive whose root
// lies deepest on the path is used, and Z: takes what is left.
TEST_F(PathMapTest, HostPathsGetTheirClosestDrive) {
    struct Case {
        fs::path host;
        std::string os2;
    } const cases[] = {
        {c_ / "OS2" / "Bitmap", "C:\\OS2\\Bitmap"}, {c_, "C:\\"}, {"/", "Z:\\"}, {"/etc/hostname", "Z:\\etc\\hostname"},
        {c_ / "OS2" / ".." / "OS2", "C:\\OS2"},
    };
    for (const auto& c : cases) {
        std::string os2;
        ASSERT_EQ(pm::dos::MapToOs2(c.host, os2), (APIRET)NO_ERROR) << c.host;
        EXPECT_EQ(os2, c.os2) << c.host;
    }
    std::string os2;
    // The host allows a backslash or a star in a name, but to OS/2 they are a separator and a
    // wildcard, so such names have no OS/2 form.
    EXPECT_EQ(pm::dos::MapToOs2(c_ / "back\\slash", os2), (APIRET)ERROR_INVALID_NAME);
    EXPECT_EQ(pm::dos::MapToOs2(c_ / "a*b", os2), (APIRET)ERROR_INVALID_NAME);
    // The length is measured below c_, so the OS/2 form is too long however short or long the
    // temporary folder's own path is.
    fs::path deep = c_;
    while (deep.string().size() < c_.string().size() + CCHMAXPATH) deep /= "abcdefgh";
    EXPECT_EQ(pm::dos::MapToOs2(deep, os2), (APIRET)ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(PathMapTest, HostAndOs2FormsRoundTrip) {
    // Bitmap has to come back as Bitmap although BITMAP lies beside it, which needs the exact
    // match to win. /usr/bin makes the trip through Z:.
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
    // Built last, so this is the prefix in use. Its settings name only C:, which leaves no drive
    // that covers the folder of the other prefix.
    TempPrefix noZ("drive C = drive_c\n");
    ScopedCwd cwd(other.Root());
    EXPECT_EQ(pm::dos::CurrentDirectory(), "C:\\");
}

// Host names in OS/2's form: what code page 437 has is shown as itself, every
// other byte as "#HH", and the OS/2 form leads back to the same host bytes.
TEST(HostNames, TranslateToTheCodePageAndBack) {
    // Some literals below are split before "ber" because 'b' and 'e' are hex digits and would be
    // read as part of the escape in front of them.
    struct Case {
        const char* what;
        std::string host;
        std::string os2;
    } const cases[] = {
        {"plain", "SUNSET.BMP", "SUNSET.BMP"},
        {"accents", "caf\xC3\xA9.bmp", "caf\x82.bmp"},
        {"diaeresis and capitals",
         "na\xC3\xAFve \xC3\xBC"
         "ber \xC3\x89t\xC3\xA9.bmp",
         "na\x8Bve \x81"
         "ber \x90t\x82.bmp"},
        {"box drawing and Greek of the code page", "\xE2\x94\x9C\xCE\xB1", "\xC3\xE0"},
        {"a character the code page lacks", "\xE6\x97\xA5.bmp", "#E6#97#A5.bmp"},
        {"beyond the BMP", "\xF0\x9F\x98\x80", "#F0#9F#98#80"},
        {"Latin-1 bytes, not UTF-8", "caf\xE9.bmp", "caf#E9.bmp"},
        {"a sequence cut short", "a\xE6\x97", "a#E6#97"},
        {"an overlong slash", "\xC0\xAF", "#C0#AF"},
        {"a decomposed accent", "e\xCC\x81.bmp", "e#CC#81.bmp"},
        {"a plain hash", "No #1 #20.bmp", "No #1 #20.bmp"},
        {"a hash that would read as an escape", "x#E9#23.bmp", "x#23E9#2323.bmp"},
        {"a lower-case one too", "x#e9", "x#23e9"},
    };
    for (const Case& c : cases) {
        std::string os2;
        ASSERT_TRUE(pm::dos::HostNameToOs2(c.host, &os2)) << c.what;
        EXPECT_EQ(os2, c.os2) << c.what;
        // A hash that would read back as an escape is itself written as "#23". So "x#E9" becomes
        // "x#23E9", and reading turns "#23" into "#" and leaves "E9" alone. "#20" needs no such
        // care, since a space is never written as an escape.
        EXPECT_EQ(pm::dos::Os2NameToHost(os2), c.host) << c.what;
        EXPECT_EQ(pm::dos::HostTextToOs2(c.host), c.os2) << c.what << " as text";
    }
    // One string goes through all the refused names, so a write on failure would show.
    std::string os2 = "unchanged";
    for (const char* bad : {"back\\slash", "a*b", "a:b", "tab\there"}) {
        EXPECT_FALSE(pm::dos::HostNameToOs2(bad, &os2)) << bad;
        EXPECT_EQ(os2, "unchanged") << bad;
        // As text (an argument) they are kept and come back the same.
        EXPECT_EQ(pm::dos::HostTextToOs2(bad), bad);
    }
    EXPECT_EQ(pm::dos::HostTextToOs2("C:\\Caf\xC3\xA9 \"*\"\xE6\x97\xA5"), "C:\\Caf\x82 \"*\"#E6#97#A5");
}

// System text shown in the terminal: whole characters only, even when cut.
TEST(HostNames, SystemTextForTheTerminal) {
    // The size counts the closing zero. "caf\x82" becomes five bytes of UTF-8 and needs six: with
    // five, only half of the accented letter would fit, so it is dropped whole and "caf" remains.
    // On overflow the buffer still ends with a zero.
    struct Case {
        const char* text;
        ULONG cbBuf;
        APIRET rc;
        std::string shown;
    } const cases[] = {
        {"caf\x82 #E6#97#A5.bmp", 64, NO_ERROR, "caf\xC3\xA9 \xE6\x97\xA5.bmp"},
        {"caf\x82", 6, NO_ERROR, "caf\xC3\xA9"},
        {"caf\x82", 5, ERROR_BUFFER_OVERFLOW, "caf"},
        {"#E6#97#A5", 3, ERROR_BUFFER_OVERFLOW, ""},
        {"", 1, NO_ERROR, ""},
    };
    for (const Case& c : cases) {
        CHAR buf[64];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(PmTextToHost(c.text, buf, c.cbBuf), c.rc) << c.text << " in " << c.cbBuf;
        EXPECT_EQ(std::string(buf), c.shown) << c.text << " in " << c.cbBuf;
    }
    CHAR buf[4];
    // Size 0 has no room even for the closing zero, so it is a bad parameter and not an overflow.
    EXPECT_EQ(PmTextToHost("a", buf, 0), (APIRET)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PmTextToHost(nullptr, buf, sizeof buf), (APIRET)ERROR_INVALID_PARAMETER);
}

// Names that OS/2 programs write: "#HH" stands for a byte only where the
// translation would have written one; escapes in either case name one file.
TEST(HostNames, Os2NamesBecomeHostBytes) {
    // "#c3#a9" gives the same host bytes as "\x82", so one file can be written in two ways. Code
    // page 437 has the no-break space at 0xFF, which is C2 A0 in UTF-8.
    struct Case {
        std::string os2;
        std::string host;
    } const cases[] = {
        {"caf\x82.bmp", "caf\xC3\xA9.bmp"},
        {"#c3#a9", "\xC3\xA9"},
        {"#41#20#2F#00", "#41#20#2F#00"},  // never a plain character, a separator or a NUL
        {"#2", "#2"},
        {"#", "#"},
        {"\xFF", "\xC2\xA0"},
    };
    for (const Case& c : cases) EXPECT_EQ(pm::dos::Os2NameToHost(c.os2), c.host) << c.os2;
}

TEST_F(PathMapTest, NamesBeyondTheCodePageMapBothWays) {
    const fs::path dir = c_ / "Pictures \xE5\x86\x99\xE7\x9C\x9F";
    // One name the code page can show, one with a plain "#E9" beside an accent, one it lacks, and
    // one that is not UTF-8.
    const std::string names[] = {"caf\xC3\xA9.bmp", "Caf\xC3\xA9 No#E9.bmp", "\xE6\x97\xA5\xE6\x9C\xAC.bmp",
                                 "latin1 \xE9.bmp"};
    for (const std::string& name : names) WriteFile(dir / name, name);
    for (const std::string& name : names) {
        std::string os2;
        ASSERT_EQ(pm::dos::MapToOs2(dir / name, os2), (APIRET)NO_ERROR) << name;
        // This check suits only these names: the code page has characters of its own at such
        // bytes, for example box drawing at 0xC3.
        EXPECT_EQ(os2.find_first_of("\xC3\xE5\xE6\xE9"), std::string::npos) << os2 << ": UTF-8 left in the OS/2 form";
        fs::path back;
        ASSERT_EQ(pm::dos::MapToHost(os2, back), (APIRET)NO_ERROR) << os2;
        EXPECT_EQ(back, dir / name) << os2;
    }
    EXPECT_EQ(Host("C:\\PICTURES #E5#86#99#E7#9C#9F\\CAF\x90.BMP"),
              "drive_c/Pictures \xE5\x86\x99\xE7\x9C\x9F/caf\xC3\xA9.bmp");
    // No such file exists, so its name keeps its case but is still turned into UTF-8, inside the
    // folder that was found.
    EXPECT_EQ(Host("c:\\pictures #e5#86#99#e7#9c#9f\\new \x82t\x82.bmp"),
              "drive_c/Pictures \xE5\x86\x99\xE7\x9C\x9F/new \xC3\xA9t\xC3\xA9.bmp");
}
