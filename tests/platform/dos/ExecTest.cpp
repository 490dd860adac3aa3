/*
 * Runs a shell script in the place of CMD.EXE through DosExecPgm and reads back what it saw. The
 * fixture writes CONFIG.SYS and the script into a temporary prefix, and Run builds the argument
 * block and starts the script synchronously. The script leaves its arguments and environment in
 * ran.txt beside itself, and its third argument decides how it ends. DosScanEnv, the environment
 * block and DosSearchPath are checked against the same CONFIG.SYS.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bsedos.h"
#include "dos/Environment.h"
#include "platform/dos/TempPrefix.h"

namespace fs = std::filesystem;
using pm::test::ReadFile;
using pm::test::WriteFile;

namespace {

// A tiny command processor: records its arguments and environment, and ends
// as its arguments say. It gets the OS/2 environment, so it uses no host tools.
constexpr const char* kCmd =
    "#!/bin/sh\n"
    "out=\"${0%/*}/ran.txt\"\n"
    "printf '%s|' \"$@\" > \"$out\"\n"
    "printf '\\nPATH=%s COMSPEC=%s HOME=%s\\n' \"$PATH\" \"$COMSPEC\" \"$HOME\" >> \"$out\"\n"
    "case \"$3\" in exit*) exit \"${3#exit}\";; crash) kill -SEGV $$;; esac\n"
    "exit 0\n";

class ExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        c_ = prefix_.Drive('C');
        WriteFile(c_ / "CONFIG.SYS",
                  "REM the test system\r\nSET PATH=C:\\TOOLS;C:\\OS2\r\nSET COMSPEC=C:\\TOOLS\\CMD.EXE\r\n"
                  "set Lower=kept\r\n");
        // Stored as "Tools" and "cmd.exe" while CONFIG.SYS and the tests write TOOLS and CMD.EXE,
        // so each run also needs the lookup that ignores case.
        WriteFile(c_ / "Tools" / "cmd.exe", kCmd);
        // The host does not execute a script without this permission.
        fs::permissions(c_ / "Tools" / "cmd.exe", fs::perms::owner_exec, fs::perm_options::add);
        pm::dos::SetPrefixForTesting(prefix_.Root());  // read the new CONFIG.SYS
    }

    // Runs the command processor with "/c <line>" as Tamrind's RunCommand does.
    APIRET Run(const std::string& line, RESULTCODES& res, PCSZ env = nullptr) {
        // The block is the program name, a NUL, the arguments and two NULs. The NULs are appended
        // as characters because a string literal would be cut at the first one.
        std::string args = std::string("CMD.EXE") + '\0' + "/c " + line + '\0' + '\0';
        char failName[64] = {};
        return DosExecPgm(failName, sizeof failName, EXEC_SYNC, args.c_str(), env, &res, "C:\\TOOLS\\CMD.EXE");
    }

    pm::test::TempPrefix prefix_;
    fs::path c_;
};

}  // namespace

TEST_F(ExecTest, EnvironmentComesFromConfigSys) {
    PCSZ value = nullptr;
    ASSERT_EQ(DosScanEnv("COMSPEC", &value), (APIRET)NO_ERROR);
    EXPECT_STREQ(value, "C:\\TOOLS\\CMD.EXE");
    ASSERT_EQ(DosScanEnv("Lower", &value), (APIRET)NO_ERROR);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(DosScanEnv("HOME", &value), (APIRET)ERROR_ENVVAR_NOT_FOUND) << "host variables stay out";
    static const char kBlock[] = "PATH=C:\\TOOLS;C:\\OS2\0COMSPEC=C:\\TOOLS\\CMD.EXE\0Lower=kept\0";
    // sizeof counts the literal's own terminator too, which supplies the second NUL that ends the
    // block.
    EXPECT_EQ(pm::dos::EnvironmentBlock(), std::string(kBlock, sizeof kBlock));
}

TEST_F(ExecTest, ProgramRunsWithOs2ArgumentsAndEnvironment) {
    // 99 is none of the expected values, so a field the call did not fill shows up.
    RESULTCODES res{99, 99};
    ASSERT_EQ(Run("PKUNZIP2 -o C:\\BITMAPS\\SUNSET.ZIP \"C:\\My Dir\\\"", res), (APIRET)NO_ERROR);
    EXPECT_EQ(res.codeTerminate, (ULONG)TC_EXIT);
    EXPECT_EQ(res.codeResult, 0u);
    EXPECT_EQ(ReadFile(c_ / "Tools" / "ran.txt"),
              "/c|PKUNZIP2|-o|C:\\BITMAPS\\SUNSET.ZIP|C:\\My Dir\\|\n"
              "PATH=C:\\TOOLS;C:\\OS2 COMSPEC=C:\\TOOLS\\CMD.EXE HOME=\n");
    // An environment passed in replaces the process's own and is not merged with it, so COMSPEC
    // comes out empty.
    const std::string env = std::string("PATH=X:\\") + '\0' + '\0';
    ASSERT_EQ(Run("x", res, env.c_str()), (APIRET)NO_ERROR);
    EXPECT_NE(ReadFile(c_ / "Tools" / "ran.txt").find("PATH=X:\\ COMSPEC= "), std::string::npos);
}

TEST_F(ExecTest, HowTheProgramEnded) {
    struct Case {
        // Run puts "/c" first and the test puts "x" second, so this word is the script's $3.
        // "exit3" ends it with code 3; "crash" makes it send itself SIGSEGV, number 11, reported
        // as a trap.
        const char* line;
        ULONG terminate, result;
    } const cases[] = {{"exit3", TC_EXIT, 3}, {"exit0", TC_EXIT, 0}, {"crash", TC_TRAP, 11}};
    for (const auto& c : cases) {
        RESULTCODES res{99, 99};
        ASSERT_EQ(Run(std::string("x ") + c.line, res), (APIRET)NO_ERROR) << c.line;
        EXPECT_EQ(res.codeTerminate, c.terminate) << c.line;
        EXPECT_EQ(res.codeResult, c.result) << c.line;
    }
}

TEST_F(ExecTest, MissingProgramIsNamed) {
    RESULTCODES res{};
    char failName[32] = {};
    EXPECT_EQ(DosExecPgm(failName, sizeof failName, EXEC_SYNC, nullptr, nullptr, &res, "C:\\TOOLS\\NONE.EXE"),
              (APIRET)ERROR_FILE_NOT_FOUND);
    // The failing name comes back as the caller wrote it.
    EXPECT_STREQ(failName, "C:\\TOOLS\\NONE.EXE");
    EXPECT_EQ(DosExecPgm(failName, sizeof failName, EXEC_SYNC, nullptr, nullptr, &res, "C:\\NODIR\\NONE.EXE"),
              (APIRET)ERROR_PATH_NOT_FOUND);
}

TEST_F(ExecTest, SearchPathFindsFilesAlongAVariable) {
    char found[CCHMAXPATH];
    auto* buf = reinterpret_cast<PBYTE>(found);
    ASSERT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "PATH", "cmd.EXE", buf, sizeof found), (APIRET)NO_ERROR);
    EXPECT_STREQ(found, "C:\\Tools\\cmd.exe") << "the name as stored";
    EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "PATH", "NOSUCH.EXE", buf, sizeof found), (APIRET)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "NOVAR", "cmd.exe", buf, sizeof found), (APIRET)ERROR_ENVVAR_NOT_FOUND);
    // The answer C:\Tools\cmd.exe needs 17 bytes with its NUL, so 5 are too few.
    EXPECT_EQ(DosSearchPath(SEARCH_PATH, "C:\\OS2;C:\\TOOLS", "CMD.EXE", buf, 5), (APIRET)ERROR_BUFFER_OVERFLOW);
    {
        // Standing in the folder that holds the program shows that SEARCH_PATH does not look in
        // the current directory unless asked to.
        pm::test::ScopedCwd cwd(c_ / "Tools");
        EXPECT_EQ(DosSearchPath(SEARCH_CUR_DIRECTORY, "", "CMD.EXE", buf, sizeof found), (APIRET)NO_ERROR);
        EXPECT_EQ(DosSearchPath(SEARCH_PATH, "", "CMD.EXE", buf, sizeof found), (APIRET)ERROR_FILE_NOT_FOUND);
    }
}
