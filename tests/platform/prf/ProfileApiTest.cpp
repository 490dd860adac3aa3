/*
 * Exercises the Prf calls on profiles under a temporary prefix, where C:\OS2\TEST.INI maps to a
 * real file that the tests can inspect. Handles opened on the same path share one content, and a
 * write reaches the disk before the call returns, so the tests compare both what the calls answer
 * and what the file holds. Refused calls must leave the content unchanged and a reason for
 * WinGetLastError. The last test covers the predefined user and system handles, which need no open
 * call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dos/AtomicFile.h"
#include "dos/PathMap.h"
#include "os2.h"
#include "platform/dos/TempPrefix.h"
#include "platform/prf/Fixtures.h"

namespace fs = std::filesystem;
using pm::test::FixturePath;
using pm::test::ReadBytes;
using pm::test::ReadFile;
using pm::test::TempPrefix;
using pm::test::WriteFile;

namespace {

// The prefix is a member, so it exists before SetUp opens the profile and is removed only after
// TearDown has closed it. Each test starts with an empty TEST.INI.
class ProfileApi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        hini_ = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TEST.INI");
        ASSERT_NE(hini_, NULLHANDLE);
    }
    void TearDown() override { PrfCloseProfile(hini_); }

    std::string Str(HINI hini, PCSZ app, PCSZ key, PCSZ def = nullptr) {
        char buf[64];
        const ULONG n = PrfQueryProfileString(hini, app, key, def, buf, sizeof buf);
        return n ? std::string(buf) : "<none>";
    }

    // The names of a list (a NULL app or key), each without its zero.
    std::vector<std::string> Names(HINI hini, PCSZ app) {
        // Asks for the size first and then fetches exactly that much; the size covers the extra
        // zero that closes the list. If the size query fails, as for an application that does not
        // exist, the result is an empty list.
        ULONG size = 0;
        if (!PrfQueryProfileSize(hini, app, nullptr, &size)) return {};
        std::vector<char> buf(size);
        ULONG got = size;
        EXPECT_TRUE(PrfQueryProfileData(hini, app, nullptr, buf.data(), &got));
        EXPECT_EQ(got, size);
        std::vector<std::string> names;
        // Steps over each name and its zero and stops at the empty name that ends the list. For
        // "Zeta\0Alpha\0\0" the index goes 0, 5, 11, and the zero at 11 ends the loop.
        for (size_t i = 0; i < got && buf[i]; i += names.back().size() + 1) names.emplace_back(&buf[i]);
        return names;
    }

    TempPrefix prefix_;
    HINI hini_ = NULLHANDLE;
};

}  // namespace

TEST_F(ProfileApi, OpenCreatesTheFileAtItsMappedPath) {
    const fs::path file = prefix_.Drive('C') / "OS2" / "TEST.INI";
    ASSERT_TRUE(fs::exists(file));
    // The size of a header without any records, so a new profile is a valid empty file from the
    // start, not a file of zero length.
    EXPECT_EQ(fs::file_size(file), 20u);
    // Another letter case of the same OS/2 path is the same file and content.
    HINI again = PrfOpenProfile(NULLHANDLE, "c:\\os2\\test.ini");
    ASSERT_NE(again, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "value"));
    // Written through one handle and read through the other with no reopening in between: the two
    // share their content rather than each holding a copy.
    EXPECT_EQ(Str(again, "App", "Key"), "value");
    EXPECT_TRUE(PrfCloseProfile(again));
    EXPECT_FALSE(fs::exists(prefix_.Drive('C') / "OS2" / "test.ini"));
}

TEST_F(ProfileApi, StringsIntsAndData) {
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Name", "Tamrind"));
    ASSERT_TRUE(PrfWriteProfileData(hini_, "App", "Raw", "\x01\x00\x02", 3));
    ULONG size = 0;
    ASSERT_TRUE(PrfQueryProfileSize(hini_, "App", "Name", &size));
    EXPECT_EQ(size, 8u) << "a string is stored with its zero";

    char buf[16];
    EXPECT_EQ(PrfQueryProfileString(hini_, "App", "Name", "dflt", buf, sizeof buf), 8u);
    EXPECT_STREQ(buf, "Tamrind");
    // The count includes the zero: three letters and the zero fill the four bytes. A string is cut
    // to fit, while the data query further down fails when the buffer is too short.
    EXPECT_EQ(PrfQueryProfileString(hini_, "App", "Name", nullptr, buf, 4), 4u) << "cut to the buffer";
    EXPECT_STREQ(buf, "Tam");
    EXPECT_EQ(PrfQueryProfileString(hini_, "App", "Missing", "dflt", buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(PrfQueryProfileString(hini_, "App", "Missing", nullptr, buf, sizeof buf), 0u);

    unsigned char raw[8] = {};
    ULONG len = sizeof raw;
    ASSERT_TRUE(PrfQueryProfileData(hini_, "App", "Raw", raw, &len));
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(std::memcmp(raw, "\x01\x00\x02", 3), 0);
    len = 2;
    EXPECT_FALSE(PrfQueryProfileData(hini_, "App", "Raw", raw, &len)) << "a value longer than the buffer";
    // The refused call leaves the caller's length as it was; it does not report the size needed.
    // PrfQueryProfileSize is the call for that.
    EXPECT_EQ(len, 2u);
    len = sizeof raw;
    EXPECT_FALSE(PrfQueryProfileData(hini_, "App", "Missing", raw, &len));
}

TEST_F(ProfileApi, IntegersAreTheLeadingDecimalNumber) {
    struct Case {
        const char* stored;
        LONG value;
    } const cases[] = {{"42", 42}, {"-7", -7}, {"15 minutes", 15}, {"abc", 0}, {"", 0}, {"  8", 8}, {"4294967295", -1}};
    // The default of 99 differs from all the expected values, so it would show if it were used by
    // mistake. Text without a number, and even an empty string, gives 0 because the key exists;
    // the default is for a missing key or application. 4294967295 is 0xFFFFFFFF, which is -1 as a
    // signed 32-bit LONG.
    for (const auto& c : cases) {
        ASSERT_TRUE(PrfWriteProfileString(hini_, "Ints", "v", c.stored));
        EXPECT_EQ(PrfQueryProfileInt(hini_, "Ints", "v", 99), c.value) << '"' << c.stored << '"';
    }
    EXPECT_EQ(PrfQueryProfileInt(hini_, "Ints", "missing", 99), 99);
    EXPECT_EQ(PrfQueryProfileInt(hini_, "NoApp", "v", -3), -3);
}

TEST_F(ProfileApi, NullAppAndKeyEnumerateAndDelete) {
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Zeta", "b", "1"));
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Zeta", "a", "2"));
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Alpha", "x", "3"));
    EXPECT_EQ(Names(hini_, nullptr), (std::vector<std::string>{"Zeta", "Alpha"})) << "file order, not sorted";
    EXPECT_EQ(Names(hini_, "Zeta"), (std::vector<std::string>{"b", "a"}));
    char buf[64];
    const ULONG n = PrfQueryProfileString(hini_, nullptr, nullptr, nullptr, buf, sizeof buf);
    // Five bytes for "Zeta", six for "Alpha" and the closing zero make 12. Building the string
    // from the count keeps the zeros in the comparison.
    EXPECT_EQ(std::string(buf, n), std::string("Zeta\0Alpha\0\0", 12));

    ASSERT_TRUE(PrfWriteProfileData(hini_, "Zeta", "b", nullptr, 0));  // NULL data deletes the key
    EXPECT_EQ(Names(hini_, "Zeta"), (std::vector<std::string>{"a"}));
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Zeta", "a", nullptr));  // the last key takes its application
    EXPECT_EQ(Names(hini_, nullptr), (std::vector<std::string>{"Alpha"}));
    ASSERT_TRUE(PrfWriteProfileString(hini_, "Beta", "y", "4"));
    ASSERT_TRUE(PrfWriteProfileData(hini_, "Alpha", nullptr, nullptr, 0));  // NULL key deletes the application
    EXPECT_EQ(Names(hini_, nullptr), (std::vector<std::string>{"Beta"}));
    // Deleting something that is not there is a failure, not a silent success.
    EXPECT_FALSE(PrfWriteProfileData(hini_, "Nothing", nullptr, nullptr, 0));
    // A NULL application is good for listing but not for writing.
    EXPECT_FALSE(PrfWriteProfileString(hini_, nullptr, "k", "v"));
    ULONG size = 0;
    EXPECT_FALSE(PrfQueryProfileSize(hini_, "Alpha", nullptr, &size));
}

TEST_F(ProfileApi, EveryWriteIsOnTheDiskAtOnce) {
    ASSERT_TRUE(PrfWriteProfileString(hini_, "CD Boot/2", "NLS", "Us"));
    const fs::path file = prefix_.Drive('C') / "OS2" / "TEST.INI";
    REQUIRE_FIXTURE("cb2.ini");
    // The handle is still open here, so these bytes cannot come from a save made on closing.
    EXPECT_EQ(ReadBytes(file), ReadBytes(FixturePath("cb2.ini")));
}

TEST_F(ProfileApi, OversizedItemsAreRefusedAndChangeNothing) {
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "old"));
    const auto before = ReadBytes(prefix_.Drive('C') / "OS2" / "TEST.INI");
    const std::vector<char> big(0x10000, 'x');
    EXPECT_FALSE(PrfWriteProfileData(hini_, "App", "Key", big.data(), static_cast<ULONG>(big.size())));
    // 65535 bytes is the largest value accepted, one less than the size refused above. Deleting it
    // again must bring back the same bytes as before; "App" survives because it still has "Key".
    EXPECT_TRUE(PrfWriteProfileData(hini_, "App", "Max", big.data(), 0xFFFF));
    ASSERT_TRUE(PrfWriteProfileData(hini_, "App", "Max", nullptr, 0));
    EXPECT_EQ(ReadBytes(prefix_.Drive('C') / "OS2" / "TEST.INI"), before);
    EXPECT_EQ(Str(hini_, "App", "Key"), "old");
}

TEST_F(ProfileApi, ClosedHandlesAreRefused) {
    HINI other = PrfOpenProfile(NULLHANDLE, "C:\\OTHER.INI");
    ASSERT_NE(other, NULLHANDLE);
    ASSERT_TRUE(PrfCloseProfile(other));
    // The handle value stays in the variable after the close, and later calls with it must be
    // refused instead of reaching some other profile.
    EXPECT_FALSE(PrfCloseProfile(other));
    EXPECT_FALSE(PrfWriteProfileString(other, "A", "k", "v"));
    EXPECT_EQ(Str(other, "A", "k"), "<none>");
    // The predefined handles are not the caller's to close.
    EXPECT_FALSE(PrfCloseProfile(HINI_USERPROFILE));
    HINI reopened = PrfOpenProfile(NULLHANDLE, "C:\\OTHER.INI");
    // If the new handle had the old value, code still holding the closed one would silently work
    // on the reopened profile.
    EXPECT_NE(reopened, other) << "a slot used again gets a new generation";
    PrfCloseProfile(reopened);
}

TEST_F(ProfileApi, DamagedFileIsRefusedAndLeftAlone) {
    const fs::path file = prefix_.Drive('C') / "BAD.INI";
    // The explicit length is needed because of the zeros inside; without it the string would end
    // after five bytes. Twelve bytes are also too few for the 20-byte header.
    const std::string damaged("\xFF\xFF\xFF\xFF\x14\x00\x00\x00\x40\x00\x00\x00", 12);
    WriteFile(file, damaged);
    EXPECT_EQ(PrfOpenProfile(NULLHANDLE, "C:\\BAD.INI"), NULLHANDLE);
    // Opening creates a file that is missing, so this makes sure that a damaged one is not
    // replaced by an empty profile.
    EXPECT_EQ(ReadFile(file), damaged);
    EXPECT_EQ(PrfOpenProfile(NULLHANDLE, "Q:\\NODRIVE.INI"), NULLHANDLE);
    // A missing file is created, but a missing folder is not.
    EXPECT_EQ(PrfOpenProfile(NULLHANDLE, "C:\\NoDir\\X.INI"), NULLHANDLE);
}

// Every failed call leaves its reason for WinGetLastError; a call that
// succeeds after it does not clear it, and reading it does.
TEST_F(ProfileApi, FailedCallsLeaveTheirError) {
    WriteFile(prefix_.Drive('C') / "BAD.INI", std::string("\xFF\xFF\xFF\xFF\x14\x00\x00\x00\x40\x00\x00\x00", 12));
    ASSERT_TRUE(PrfWriteProfileString(hini_, "App", "Key", "value"));
    HINI closed = PrfOpenProfile(NULLHANDLE, "C:\\CLOSED.INI");
    ASSERT_TRUE(PrfCloseProfile(closed));
    char buf[4];
    ULONG cb = 0;
    const std::vector<char> big(0x10000, 'x');
    struct Case {
        const char* call;
        // Returns true when the call failed as expected. The calls run later, in the loop, and the
        // captures by reference let them share the handles and buffers above.
        std::function<bool()> fails;
        USHORT error;
    } const cases[] = {
        {"open a damaged file", [] { return PrfOpenProfile(NULLHANDLE, "C:\\BAD.INI") == NULLHANDLE; },
         PMERR_OPENING_INI_FILE},
        {"open in a missing folder", [] { return PrfOpenProfile(NULLHANDLE, "C:\\NoDir\\X.INI") == NULLHANDLE; },
         PMERR_OPENING_INI_FILE},
        {"open without a name", [] { return PrfOpenProfile(NULLHANDLE, "") == NULLHANDLE; }, PMERR_INVALID_PARM},
        {"close a closed handle", [&] { return !PrfCloseProfile(closed); }, PMERR_INVALID_PARM},
        {"write through a closed handle", [&] { return !PrfWriteProfileString(closed, "A", "k", "v"); },
         PMERR_INVALID_PARM},
        {"write a value too long",
         [&] { return !PrfWriteProfileData(hini_, "App", "Big", big.data(), ULONG(big.size())); }, PMERR_INVALID_PARM},
        {"delete a key that is not there", [&] { return !PrfWriteProfileData(hini_, "App", "None", nullptr, 0); },
         PMERR_INVALID_PARM},
        {"size of a key that is not there", [&] { return !PrfQueryProfileSize(hini_, "App", "None", &cb); },
         PMERR_INVALID_PARM},
        {"data cut to the buffer",
         [&] {
             // The length is set right before the call because it is both input and output, and
             // the size query earlier in the table uses the same variable. "value" with its zero
             // needs 6 bytes, and the buffer has 4.
             cb = sizeof buf;
             return !PrfQueryProfileData(hini_, "App", "Key", buf, &cb);
         },
         PMERR_INVALID_PARM},
        {"string without a default", [&] { return PrfQueryProfileString(hini_, "App", "None", nullptr, buf, 4) == 0; },
         PMERR_INVALID_PARM},
        {"write refused by the disk",
         [&] {
             pm::dos::SetSaveFaultForTesting(pm::dos::SaveFault{pm::dos::SaveStep::Rename});
             const bool failed = !PrfWriteProfileString(hini_, "App", "Key", "new");
             // The fault has to be off again before the loop makes its successful write to
             // "Other", or that write would fail as well.
             pm::dos::SetSaveFaultForTesting(std::nullopt);
             return failed;
         },
         PMERR_OPENING_INI_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Reading clears the error, so a leftover from the setup or an earlier case cannot pass
        // for the one under test.
        WinGetLastError(NULLHANDLE);
        ASSERT_TRUE(c.fails());
        EXPECT_TRUE(PrfWriteProfileString(hini_, "App", "Other", "ok"));
        // Read after the successful write on purpose: the error of the failed call must still be
        // there. The second read then finds 0.
        EXPECT_EQ(WinGetLastError(NULLHANDLE), MAKEERRORID(SEVERITY_ERROR, c.error));
        EXPECT_EQ(WinGetLastError(NULLHANDLE), 0u);
    }
    // The write that failed at the rename must not have left "new" in memory either.
    EXPECT_EQ(Str(hini_, "App", "Key"), "value");
}

TEST_F(ProfileApi, RealProfileReadInPlaceThroughItsOs2Path) {
    REQUIRE_FIXTURE("os2jobj.ini");
    const auto before = ReadBytes(FixturePath("os2jobj.ini"));
    std::string os2;
    // The fixture lies outside the temporary prefix, so its host path is first turned into a path
    // that PrfOpenProfile understands.
    ASSERT_EQ(pm::dos::MapToOs2(FixturePath("os2jobj.ini"), os2), (APIRET)NO_ERROR);
    HINI hini = PrfOpenProfile(NULLHANDLE, os2.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    EXPECT_EQ(Str(hini, "jstreet", "objclass"), "WPProgram");
    EXPECT_EQ(Str(hini, "jstreet", "objloc"), "<WP_DESKTOP>");
    EXPECT_TRUE(PrfCloseProfile(hini));
    // Opening, reading and closing must not rewrite the file, since it is the shared fixture
    // itself and not a copy.
    EXPECT_EQ(ReadBytes(FixturePath("os2jobj.ini")), before);
}

TEST(SystemProfiles, UserThenSystemForReadingUserForWriting) {
    // Booting from D shows that the two system files follow the configured drive and are not tied
    // to C.
    TempPrefix prefix("boot_drive = D\n");
    ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_ControlPanel", "LogoDisplayTime", "250"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "Shared", "k", "system"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Shared", "k", "user"));
    // The value exists in the system profile alone, so 250 proves that the search goes on there
    // when the user profile has no such key. The default of 0 would give a miss away.
    EXPECT_EQ(PrfQueryProfileInt(HINI_PROFILE, "PM_ControlPanel", "LogoDisplayTime", 0), 250);
    char buf[16];
    PrfQueryProfileString(HINI_PROFILE, "Shared", "k", nullptr, buf, sizeof buf);
    // Both profiles have this key, and the user's value wins.
    EXPECT_STREQ(buf, "user");

    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "Written", "k", "v"));
    ULONG size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Written", "k", &size));
    // Checked on the system handle by itself, because a query through HINI_PROFILE would find the
    // key in either profile and could not tell where the write went.
    EXPECT_FALSE(PrfQueryProfileSize(HINI_SYSTEMPROFILE, "Written", "k", &size));

    EXPECT_TRUE(fs::exists(prefix.Drive('D') / "OS2" / "OS2.INI"));
    EXPECT_TRUE(fs::exists(prefix.Drive('D') / "OS2" / "OS2SYS.INI"));
    // The same files opened by path are the same content.
    HINI user = PrfOpenProfile(NULLHANDLE, "D:\\OS2\\OS2.INI");
    ASSERT_NE(user, NULLHANDLE);
    PrfQueryProfileString(user, "Written", "k", nullptr, buf, sizeof buf);
    EXPECT_STREQ(buf, "v");
    PrfCloseProfile(user);
}
