// The command processor: one program run with its words as given, nothing
// in the line interpreted, lookup along the OS/2 PATH, exit codes passed on.
#include <gtest/gtest.h>

#include "dos/Environment.h"
#include "dos/Prefix.h"
#include "tools/Programs.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// Records its arguments one a line in the prefix's args.txt.
constexpr char kRecorder[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$PM_PREFIX/args.txt\"\n";
constexpr char kExiter[] = "#!/bin/sh\nexit \"$1\"\n";

class CommandProcessor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        Program(prefix_.Drive('C') / "TOOLS" / "RECORD.EXE", kRecorder);
        Program(prefix_.Drive('C') / "TOOLS" / "EXITWITH.EXE", kExiter);
        const fs::path config = prefix_.Drive('C') / "CONFIG.SYS";
        WriteFile(config, ReadFile(config) + "SET PATH=C:\\NOWHERE;C:\\OS2;C:\\TOOLS\r\n");
        pm::dos::SetPrefixForTesting(prefix_.Root());  // read CONFIG.SYS anew
    }
    static void Program(const fs::path& file, const std::string& text) {
        WriteFile(file, text);
        fs::permissions(file, fs::perms::owner_all);
    }
    // The recorded arguments of the last run, joined by '|'.
    std::string Recorded() const {
        std::string s = ReadFile(prefix_.Root() / "args.txt");
        for (char& c : s)
            if (c == '\n') c = '|';
        return s;
    }
    Outcome Cmd(const std::string& line) { return RunOs2("C:\\OS2\\CMD.EXE", "/c " + line); }

    TempPrefix prefix_;
};

TEST_F(CommandProcessor, TheDefaultSystemNamesItAndPkunzip2) {
    const char* comspec = nullptr;
    ASSERT_EQ(DosScanEnv("COMSPEC", &comspec), (APIRET)NO_ERROR);
    EXPECT_STREQ(comspec, "C:\\OS2\\CMD.EXE");
    for (const char* name : {"CMD.EXE", "PKUNZIP2.EXE"}) {
        const fs::path link = prefix_.Drive('C') / "OS2" / name;
        ASSERT_TRUE(fs::is_symlink(link)) << name;
        EXPECT_TRUE(fs::is_regular_file(link)) << name << " points at " << fs::read_symlink(link);
        CHAR found[260];
        EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "PATH", name, (PBYTE)found, sizeof found), (APIRET)NO_ERROR);
    }
}

// Words reach the program exactly as quoted; no character of a quoted or
// unquoted word starts another command.
TEST_F(CommandProcessor, QuotedAndSpecialCharactersAreNeverInterpreted) {
    const std::string canary = (prefix_.Root() / "CANARY").string();
    struct Case {
        std::string line;
        std::string args;
    } cases[] = {
        {"RECORD plain two", "plain|two|"},
        {"RECORD \"with  blanks\" \"\" tail", "with  blanks||tail|"},
        {"RECORD \"C:\\My Dir\\\"", "C:\\My Dir\\|"},
        {"RECORD \"a&touch " + canary + "\"", "a&touch " + canary + "|"},
        {"RECORD \"a|touch " + canary + "\" \"b;touch " + canary + "\"",
         "a|touch " + canary + "|b;touch " + canary + "|"},
        {"RECORD \"$(touch " + canary + ")\" \"`touch " + canary + "`\"",
         "$(touch " + canary + ")|`touch " + canary + "`|"},
        {"RECORD a&touch " + canary, "a&touch|" + canary + "|"},
        {"RECORD x;touch " + canary + " >out", "x;touch|" + canary + "|>out|"},
        {"RECORD %PATH% \"%COMSPEC%\" $HOME", "%PATH%|%COMSPEC%|$HOME|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(prefix_.Root() / "args.txt");
        const Outcome out = Cmd(c.line);
        ASSERT_EQ(out.rc, (APIRET)NO_ERROR);
        EXPECT_EQ(out.res.codeTerminate, (ULONG)TC_EXIT);
        EXPECT_EQ(out.res.codeResult, 0u);
        EXPECT_EQ(Recorded(), c.args);
        EXPECT_FALSE(fs::exists(canary));
        EXPECT_FALSE(fs::exists(prefix_.Root() / "out"));
    }
}

// OS/2 words reach a host program as host text: the code page's characters
// in UTF-8, escapes as the bytes they stand for, everything else as written.
TEST_F(CommandProcessor, WordsReachAHostProgramAsHostText) {
    fs::remove(prefix_.Root() / "args.txt");
    const Outcome out = Cmd("RECORD caf\x82.bmp #E6#97#A5.bmp \"C:\\M\x94we\\*.BMP\" No#1 x#2382");
    ASSERT_EQ(out.rc, (APIRET)NO_ERROR);
    EXPECT_EQ(out.res.codeResult, 0u);
    EXPECT_EQ(Recorded(), "caf\xC3\xA9.bmp|\xE6\x97\xA5.bmp|C:\\M\xC3\xB6we\\*.BMP|No#1|x#82|");
}

// Started from a host shell with the whole line as one argument.
TEST_F(CommandProcessor, OneArgumentIsAWholeLine) {
    const RunOutcome run = RunBuilt({.program = "pmcmd",
                                     .args = {"/c", "RECORD \"a b\" c&d"},
                                     .env = {"PM_PREFIX=" + prefix_.Root().string(), "PATH=C:\\TOOLS", "PM_DISPLAY"},
                                     .fCleanEnvironment = true});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Recorded(), "a b|c&d|");
}

TEST_F(CommandProcessor, ExitCodesArePassedOn) {
    for (int code : {0, 1, 3, 42, 255}) {
        const Outcome out = Cmd("EXITWITH " + std::to_string(code));
        ASSERT_EQ(out.rc, (APIRET)NO_ERROR);
        EXPECT_EQ(out.res.codeTerminate, (ULONG)TC_EXIT);
        EXPECT_EQ(out.res.codeResult, (ULONG)code);
    }
}

// Which file a command names: the case of its letters does not matter, .EXE
// may be left out, the current folder comes before PATH, a folder or a file
// that cannot run is no program.
TEST_F(CommandProcessor, FindsTheProgram) {
    const fs::path c = prefix_.Drive('C');
    Program(c / "TOOLS" / "bare", kRecorder);
    WriteFile(c / "TOOLS" / "DATA.EXE", "#!/bin/sh\necho not a program\n");  // not executable
    fs::create_directories(c / "TOOLS" / "FOLDER.EXE");
    Program(c / "WORK" / "RECORD.EXE", "#!/bin/sh\necho here > \"$PM_PREFIX/args.txt\"\n");
    struct Case {
        const char* line;
        const char* cwd;  // relative to drive C
        int code;         // 1: not found
        const char* args;
    } cases[] = {
        {"record lower", "", 0, "lower|"},
        {"Record.Exe mixed", "", 0, "mixed|"},
        {"BARE x", "", 0, "x|"},
        {"C:\\TOOLS\\RECORD y", "", 0, "y|"},
        {"RECORD z", "WORK", 0, "here|"},
        {"C:\\TOOLS\\RECORD z", "WORK", 0, "z|"},
        {"DATA", "", 1, ""},
        {"FOLDER", "", 1, ""},
        {"UNSQZ2 a b", "", 1, ""},
        {"C:\\NOWHERE\\RECORD", "", 1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        fs::remove(prefix_.Root() / "args.txt");
        ScopedCwd cwd(c / k.cwd);
        const Outcome out = Cmd(k.line);
        ASSERT_EQ(out.rc, (APIRET)NO_ERROR);
        EXPECT_EQ(out.res.codeResult, (ULONG)k.code);
        EXPECT_EQ(Recorded(), k.args);
    }
}

TEST_F(CommandProcessor, AProgramNotFoundIsReported) {
    const RunOutcome run =
        RunBuilt({.program = "pmcmd",
                  .args = {"/c", "UNSQZ2", "A.RAM", "C:\\X\\"},
                  .env = {"PM_PREFIX=" + prefix_.Root().string(), "PATH=C:\\OS2;C:\\TOOLS", "PM_DISPLAY"},
                  .fCleanEnvironment = true});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("UNSQZ2: command not found"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace pm::test
