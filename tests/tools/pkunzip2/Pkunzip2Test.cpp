// PKUNZIP2 on archives made at run time: plain files land in the target
// folder; damaged archives, entries that would escape the folder, links,
// devices and archives that unpack to far more than their size are refused
// with their exit codes and leave every folder as it was.
#include <gtest/gtest.h>

#include "dos/Prefix.h"
#include "support/TinyBitmap.h"
#include "tools/Programs.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// Exit codes of PKUNZIP2.
enum : int {
    kOk = 0,
    kDamaged = 2,
    kNoArchive = 3,
    kUnsafe = 4,
    kTooLarge = 5,
    kExists = 6,
    kWriteFailed = 7,
    kTooManyEntries = 8
};

// A picture of 2x2 pels, 24 bits a pel, in the OS/2 1.x format.
std::string SmallBitmap() { return pm::test::TinyBitmap(2, 2, {0x302010, 0x605040, 0x908070, 0xC0B0A0}); }

// An archive made for a test and what PKUNZIP2 makes of it.
struct ArchiveCase {
    const char* what;
    std::vector<ZipEntry> entries;
    int code;
    std::set<std::string> files;  // under the target folder afterwards
};

class Pkunzip2 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        fs::create_directories(C() / "ZIPS");
        WriteFile(C() / "KEEP" / "OLD.TXT", "kept");
    }
    fs::path C() const { return prefix_.Drive('C'); }
    fs::path Out() const { return C() / "UNPACK" / "OUT"; }
    // PKUNZIP2 through the command processor, as Tamrind starts it.
    Outcome Unzip(const std::string& archive, const std::string& options = "-o") {
        return RunOs2("C:\\OS2\\CMD.EXE", "/c PKUNZIP2 " + options + " \"" + archive + "\" \"C:\\UNPACK\\OUT\\\"");
    }
    // Everything in the prefix outside the unpacking folder.
    std::set<std::string> Outside() const {
        std::set<std::string> all = TreeOf(prefix_.Root());
        std::erase_if(all, [](const std::string& p) { return p.rfind("drive_c/UNPACK", 0) == 0; });
        return all;
    }

    TempPrefix prefix_;
};

TEST_F(Pkunzip2, ArchivesAndTheirOutcome) {
    const std::string bmp = SmallBitmap();
    const std::string abs = (prefix_.Root() / "ESCAPED.BMP").string();
    const ArchiveCase cases[] = {
        {"a bitmap", {File("SUNSET.BMP", bmp)}, kOk, {"SUNSET.BMP"}},
        {"folders kept, backslashes too",
         {Folder("PICS/"), File("PICS/A.BMP", bmp), File("MORE\\B.BMP", bmp)},
         kOk,
         {"PICS", "PICS/A.BMP", "MORE", "MORE/B.BMP"}},
        {"a flat picture compresses well but is small",
         {File("FLAT.BMP", std::string(2 << 20, '\0'))},
         kOk,
         {"FLAT.BMP"}},
        {"../ after a good entry", {File("GOOD.BMP", bmp), File("../ESCAPED.BMP", bmp)}, kUnsafe, {}},
        {"../ inside a folder", {File("PICS/../../ESCAPED.BMP", bmp)}, kUnsafe, {}},
        {"an absolute path", {File(abs, bmp)}, kUnsafe, {}},
        {"a drive letter", {File("C:\\ESCAPED.BMP", bmp)}, kUnsafe, {}},
        {"a symbolic link", {Symlink("LINK.BMP", "/etc/passwd")}, kUnsafe, {}},
        {"a symbolic link to a folder, then a file through it",
         {Symlink("UP", ".."), File("UP/ESCAPED.BMP", bmp)},
         kUnsafe,
         {}},
        {"the same name twice", {File("A.BMP", bmp), File("a.bmp", bmp)}, kUnsafe, {}},
        {"the same name twice in a folder",
         {File("P/A.BMP", bmp), File("Q/A.BMP", bmp), File("p\\a.bmp", bmp)},
         kUnsafe,
         {}},
        {"a file, then a folder of its name", {File("a", bmp), File("a/b", bmp)}, kUnsafe, {}},
        {"a folder, then a file of its name", {File("PICS/A.BMP", bmp), File("pics", bmp)}, kUnsafe, {}},
        {"a folder entry and a file of one name",
         {Folder("PICS/"), File("X.BMP", bmp), File("Pics", bmp)},
         kUnsafe,
         {}},
        {"one folder in two spellings",
         {File("Pics/A.BMP", bmp), Folder("PICS/"), File("pics/B.BMP", bmp)},
         kOk,
         {"Pics", "Pics/A.BMP", "Pics/B.BMP"}},
        {"a zip bomb of zeros", {File("ZEROS.BMP", std::string(64 << 20, '\0'))}, kTooLarge, {}},
        {"many files adding up",
         {File("Z1", std::string(12 << 20, '\0')), File("Z2", std::string(12 << 20, '\0'))},
         kTooLarge,
         {}},
    };
    for (const ArchiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path zip = C() / "ZIPS" / "TEST.ZIP";
        ASSERT_TRUE(WriteZip(zip, c.entries));
        fs::remove_all(Out());
        const auto before = Outside();
        const Outcome out = Unzip("C:\\ZIPS\\TEST.ZIP");
        ASSERT_EQ(out.rc, (APIRET)NO_ERROR);
        EXPECT_EQ(out.res.codeTerminate, (ULONG)TC_EXIT);
        EXPECT_EQ(out.res.codeResult, (ULONG)c.code);
        EXPECT_EQ(TreeOf(Out()), c.files);
        for (const std::string& f : c.files)
            if (f.find(".BMP") != std::string::npos && f != "FLAT.BMP") {
                EXPECT_EQ(ReadFile(Out() / f), bmp) << f;
            }
        EXPECT_EQ(Outside(), before);
        EXPECT_FALSE(fs::exists(abs));
        EXPECT_EQ(ReadFile(C() / "KEEP" / "OLD.TXT"), "kept");
    }
}

// What already lies in the target decides where a name goes: a file where
// the archive has a folder, or a folder where it has a file, refuses the
// whole archive before anything is written.
TEST_F(Pkunzip2, NamesInTheWayOfTheTargetsFilesAndFolders) {
    const std::string bmp = SmallBitmap();
    const ArchiveCase cases[] = {
        {"a file where the archive has a folder",
         {File("NEW.BMP", bmp), File("a/b", bmp)},
         kWriteFailed,
         {"A", "PICS", "PICS/OLD.BMP"}},
        {"a folder where the archive has a file",
         {File("NEW.BMP", bmp), File("pics", bmp)},
         kWriteFailed,
         {"A", "PICS", "PICS/OLD.BMP"}},
        {"into the folders there, in their spelling",
         {File("pics/NEW.BMP", bmp), File("pics/old.bmp", bmp)},
         kOk,
         {"A", "PICS", "PICS/OLD.BMP", "PICS/NEW.BMP"}},
    };
    for (const ArchiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Out());
        WriteFile(Out() / "A", "a file");
        WriteFile(Out() / "PICS" / "OLD.BMP", "old");
        ASSERT_TRUE(WriteZip(C() / "ZIPS" / "TEST.ZIP", c.entries));
        EXPECT_EQ(Unzip("C:\\ZIPS\\TEST.ZIP").res.codeResult, (ULONG)c.code);
        EXPECT_EQ(TreeOf(Out()), c.files);
        EXPECT_EQ(ReadFile(Out() / "A"), "a file");
        EXPECT_EQ(ReadFile(Out() / "PICS" / "OLD.BMP"), c.code == kOk ? bmp : "old");
    }
}

// An archive of more entries than PKUNZIP2 takes is refused with its own
// code, before anything is written.
TEST_F(Pkunzip2, TooManyEntriesAreRefused) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i <= 65536; ++i) entries.push_back(File(std::to_string(i), ""));
    ASSERT_TRUE(WriteZip(C() / "ZIPS" / "MANY.ZIP", entries));
    EXPECT_EQ(Unzip("C:\\ZIPS\\MANY.ZIP").res.codeResult, (ULONG)kTooManyEntries);
    EXPECT_FALSE(fs::exists(Out()));
}

// A move into place that fails, at whichever file, takes back the files
// moved before it, puts back the file they replaced and removes the folder
// made for them.
TEST_F(Pkunzip2, AFailedMoveLeavesTheTargetAsItWas) {
    const std::string bmp = SmallBitmap();
    ASSERT_TRUE(WriteZip(C() / "ZIPS" / "FOUR.ZIP", {File("NEW1.BMP", bmp), File("SUB/NEW2.BMP", bmp),
                                                     File("old.bmp", bmp), File("NEW3.BMP", bmp)}));
    const std::set<std::string> before = {"OLD.BMP"};
    const std::set<std::string> after = {"NEW1.BMP", "NEW3.BMP", "OLD.BMP", "SUB", "SUB/NEW2.BMP"};
    // The files are renamed into place in the archive's order; the fifth
    // rename is never reached.
    for (int failAt = 1; failAt <= 5; ++failAt) {
        SCOPED_TRACE(failAt);
        fs::remove_all(Out());
        WriteFile(Out() / "OLD.BMP", "old");
        const RunOutcome run =
            RunBuilt({.program = "pkunzip2",
                      .args = {"-o", "C:\\ZIPS\\FOUR.ZIP", "C:\\UNPACK\\OUT"},
                      .env = {"PM_PREFIX=" + prefix_.Root().string(), "LD_PRELOAD=" TAMRIND_FAILING_RENAME,
                              "FAIL_RENAME_AT=" + std::to_string(failAt),
                              "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0", "PM_DISPLAY"},
                      .fCleanEnvironment = true});
        const int rc = run.status;
        const std::string& err = run.err;
        if (failAt == 5) {
            EXPECT_EQ(rc, kOk) << err;
            EXPECT_EQ(TreeOf(Out()), after);
            EXPECT_EQ(ReadFile(Out() / "OLD.BMP"), bmp);
            continue;
        }
        EXPECT_EQ(rc, kWriteFailed) << err;
        EXPECT_NE(err.find("Input/output error"), std::string::npos) << err;
        EXPECT_EQ(TreeOf(Out()), before);
        EXPECT_EQ(ReadFile(Out() / "OLD.BMP"), "old");
    }
}

// ZIP writers store no devices, but the file type of a Unix entry is in its
// attributes in the central directory: a file entry retyped there.
TEST_F(Pkunzip2, DeviceEntriesAreRefused) {
    const fs::path zip = C() / "ZIPS" / "DEV.ZIP";
    ASSERT_TRUE(WriteZip(zip, {File("NULL", "x")}));
    const std::string bytes = ReadFile(zip);
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    ASSERT_EQ(uint8_t(bytes[central + 5]), 3u) << "made by Unix";
    // (A FIFO type comes out of the ZIP reader as a plain file, and is written as one.)
    for (unsigned type : {AE_IFCHR, AE_IFBLK, AE_IFSOCK}) {
        SCOPED_TRACE(type);
        std::string patched = bytes;
        const unsigned mode = type | 0644;
        patched[central + 40] = char(mode & 0xFF);
        patched[central + 41] = char(mode >> 8);
        WriteFile(zip, patched);
        fs::remove_all(Out());
        const Outcome out = Unzip("C:\\ZIPS\\DEV.ZIP");
        EXPECT_EQ(out.res.codeResult, (ULONG)kUnsafe);
        EXPECT_FALSE(fs::exists(Out()));
    }
}

// Damaged archives: nothing unpacked, the old files kept.
TEST_F(Pkunzip2, DamagedArchivesAreRefused) {
    const fs::path good = C() / "ZIPS" / "GOOD.ZIP";
    // Bytes that deflate cannot shrink much, so that a flipped byte lands in the data.
    std::string noise;
    for (unsigned x = 1; noise.size() < 4096;) noise += char((x = x * 1103515245 + 12345) >> 16);
    ASSERT_TRUE(WriteZip(good, {File("A.BMP", noise), File("B.BMP", SmallBitmap())}));
    const std::string bytes = ReadFile(good);
    std::string flipped = bytes;
    flipped[200] = char(flipped[200] ^ 0x5A);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a data byte changed", flipped},
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"cut before the end record", bytes.substr(0, bytes.size() - 10)},
        {"not an archive", "just some text, not a ZIP archive at all"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(C() / "ZIPS" / "BAD.ZIP", c.bytes);
        WriteFile(Out() / "A.BMP", "old");
        const Outcome out = Unzip("C:\\ZIPS\\BAD.ZIP");
        EXPECT_EQ(out.res.codeResult, (ULONG)kDamaged);
        EXPECT_EQ(TreeOf(Out()), (std::set<std::string>{"A.BMP"}));
        EXPECT_EQ(ReadFile(Out() / "A.BMP"), "old");
    }
}

TEST_F(Pkunzip2, MissingArchivesAndExistingFiles) {
    EXPECT_EQ(Unzip("C:\\ZIPS\\NONE.ZIP").res.codeResult, (ULONG)kNoArchive);
    EXPECT_EQ(Unzip("C:\\NOWHERE\\NONE.ZIP").res.codeResult, (ULONG)kNoArchive);
    EXPECT_EQ(Unzip("C:\\ZIPS").res.codeResult, (ULONG)kNoArchive);
    EXPECT_FALSE(fs::exists(Out()));

    ASSERT_TRUE(WriteZip(C() / "ZIPS" / "TWO.ZIP", {File("NEW.BMP", "new"), File("old.bmp", "replaced")}));
    WriteFile(Out() / "OLD.BMP", "old");
    // Without -o an existing file (whatever its case) stops the run before anything is written.
    EXPECT_EQ(Unzip("C:\\ZIPS\\TWO.ZIP", "").res.codeResult, (ULONG)kExists);
    EXPECT_EQ(TreeOf(Out()), (std::set<std::string>{"OLD.BMP"}));
    EXPECT_EQ(ReadFile(Out() / "OLD.BMP"), "old");
    // With -o it is replaced under its stored name.
    EXPECT_EQ(Unzip("C:\\ZIPS\\TWO.ZIP").res.codeResult, (ULONG)kOk);
    EXPECT_EQ(TreeOf(Out()), (std::set<std::string>{"NEW.BMP", "OLD.BMP"}));
    EXPECT_EQ(ReadFile(Out() / "OLD.BMP"), "replaced");
}

}  // namespace
}  // namespace pm::test
