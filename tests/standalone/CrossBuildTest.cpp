// Both builds on one prefix, as programs: each reads the block the other
// wrote and writes back what it does not change byte for byte, the settings
// it does not offer included.
#include "StandaloneEnv.h"
#include "support/RunBuilt.h"

namespace pm::test {
namespace {

int RunProgram(const std::string& program, const fs::path& prefix, const std::string& steps, std::string* pOutput) {
    pm::test::WriteFile(prefix / "run.pms", steps);
    const pm::test::RunOutcome run =
        pm::test::RunBuilt({.program = program, .prefix = prefix, .script = prefix / "run.pms", .cwd = prefix});
    *pOutput = run.output;
    return run.status;
}

struct ProgramRun {
    const char* program;
    const char* steps;
    void (*pfnChange)(UserProfile* pBlock);  // what the run changes in the block
};

// The expected block is carried through all four runs, so an edit must also survive the runs after
// it: "Desk B" from the first is still compared after the fourth.
TEST(CrossBuild, EachBuildKeepsWhatTheOtherWrote) {
    pm::test::TempPrefix prefix;
    PrfWriteProfileString(HINI_USERPROFILE, "Tamrind:Profile", "Profile Path Information", "C:\\OS2\\TAMRIND.INI");
    WriteDesktopEntries();
    UserProfile expected{};
    std::strcpy(expected.szFileSpec, "C:\\BITMAPS\\*.BMP");
    std::strcpy(expected.szWorkplace, "C:\\");
    std::strcpy(expected.szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
    expected.fTimed = 1;
    // A timeout that loading accepts; 0 or 61 would come back as 15 and spoil the comparison.
    expected.cTimeoutMinutes = 42;
    std::strcpy(expected.szDesktopNameV1, "Desk A");
    expected.flOptions = OPT_ONLY_ON_LOCKUP | OPT_LOG;
    expected.idDecompressor = ID_DECOMP_AUTO;
    expected.usReserved = 0x5A5A;
    StoreBlock(expected);
    fs::create_directories(prefix.Drive('C') / "BITMAPS");
    fs::create_directories(prefix.Drive('C') / "PICS");

    const ProgramRun runs[] = {
        // The typed title, committed as its page is left.
        {"tamrind-standalone",
         "expect-window 400\nrightclick 400/402\nmenu Settings\nexpect-window 401\nclick 401/482\n"
         "key End\nkey Shift+Home\ntype \"Desk B\"\nkey Alt+PageDown\nquit\n",
         [](UserProfile* p) { std::strcpy(p->szDesktopNameV1, "Desk B"); }},
        {"tamrind", "expect-window 400\nquit\n", [](UserProfile*) {}},
        {"tamrind",
         "expect-window 400\nclick 400/404\nkey End\nkey Shift+Home\ntype \"C:\\\\PICS\\\\*.BMP\"\nkey Enter\nquit\n",
         [](UserProfile* p) { std::strcpy(p->szFileSpec, "C:\\PICS\\*.BMP"); }},
        {"tamrind-standalone", "expect-window 400\nquit\n", [](UserProfile*) {}},
    };
    int iRun = 0;
    for (const ProgramRun& r : runs) {
        SCOPED_TRACE(std::to_string(++iRun) + ": " + r.program);
        pm::dos::SetPrefixForTesting(prefix.Root());  // the program reads the profiles from disk, and so do we after it
        std::string output;
        // A failed run ends the test, since each later run starts from the block this one left.
        ASSERT_EQ(RunProgram(r.program, prefix.Root(), r.steps, &output), 0) << output;
        pm::dos::SetPrefixForTesting(prefix.Root());
        r.pfnChange(&expected);
        const UserProfile stored = ReadStoredBlock();
        EXPECT_STREQ(stored.szFileSpec, expected.szFileSpec);
        EXPECT_STREQ(stored.szDesktopNameV1, expected.szDesktopNameV1);
        EXPECT_EQ(stored.flOptions, expected.flOptions);
        EXPECT_EQ(stored.idDecompressor, expected.idDecompressor);
        EXPECT_EQ(stored.cTimeoutMinutes, expected.cTimeoutMinutes);
        // This covers the fields not named above and the bytes behind each terminator. After the
        // third run the shorter file spec ends at index 13, and the "MP" of the old one must still
        // stand at 14 and 15.
        EXPECT_EQ(std::memcmp(&stored, &expected, CB_USERPROFILE), 0) << "the blocks differ elsewhere";
    }
}

}  // namespace
}  // namespace pm::test
