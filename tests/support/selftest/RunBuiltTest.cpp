// The run of a built program itself, on the shell as the program: what it
// hands back is what the program did, and the program runs in the
// environment the run names. A helper that lost an exit status or a file
// would let every whole-program test pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"

namespace {

namespace fs = std::filesystem;
using pm::test::RunBuilt;
using pm::test::RunOutcome;

// Runs one line through sh -c with the prefix as its root. An env entry of the form NAME=value
// sets that variable, and a bare NAME takes it out of the program's environment. The script is
// handed over as a path only: no test here creates run.pms.
RunOutcome Shell(const fs::path& prefix, const std::string& line, std::vector<std::string> env = {},
                 const std::string& input = "") {
    return RunBuilt({.program = "/bin/sh",
                     .args = {"-c", line},
                     .prefix = prefix,
                     .script = prefix / "run.pms",
                     .env = std::move(env),
                     .input = input});
}

TEST(RunBuilt, HandsBackTheStatusEachOutputAndTheFilesWritten) {
    pm::test::TempPrefix prefix;
    pm::test::WriteFile(prefix.Root() / "kept.txt", "kept\n");
    pm::test::WriteFile(prefix.Root() / "left.txt", "left\n");
    pm::test::WriteFile(prefix.Root() / "deep" / "old.txt", "old\n");
    // Standard error is written between two writes to standard output, so a helper that mixed the
    // streams up would show it. The run appends to one old file, creates one in a new folder whose
    // name has a space, and only reads left.txt.
    const RunOutcome run = Shell(prefix.Root(),
                                 "echo one; echo two >&2; echo three; echo more >> kept.txt; "
                                 "mkdir -p 'deep/a b'; echo new > 'deep/a b/new.txt'; cat left.txt >/dev/null; exit 3");
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(run.fTimedOut);
    EXPECT_EQ(run.out, "one\nthree\n");
    EXPECT_EQ(run.err, "two\n");
    // Only the length is compared, 10 + 4 = 14 bytes, so the test does not depend on the order in
    // which the two streams were joined.
    EXPECT_EQ(run.output.size(), run.out.size() + run.err.size()) << run.output;
    // The comparison is exact, order included: the new folder itself, the file only read and the
    // untouched deep/old.txt must not be listed.
    EXPECT_EQ(run.written, (std::vector<fs::path>{"deep/a b/new.txt", "kept.txt"}));
    EXPECT_TRUE(run.Wrote("kept.txt"));
    EXPECT_FALSE(run.Wrote("left.txt"));
}

TEST(RunBuilt, RunsInThePrefixWithTheEnvironmentItNames) {
    pm::test::TempPrefix prefix;
    ::setenv("RUNBUILT_TAKEN_OUT", "there", 1);
    // ${NAME-none} without a colon gives "none" only for an unset variable, so one left set but
    // empty would print nothing and fail the test.
    const RunOutcome run = Shell(prefix.Root(),
                                 "printf '%s|%s|%s|%s|%s|%s' \"$(pwd)\" \"$PM_PREFIX\" \"$PM_SCRIPT\" \"$PM_DISPLAY\" "
                                 "\"${RUNBUILT_TAKEN_OUT-none}\" \"$RUNBUILT_ADDED\"",
                                 {"RUNBUILT_TAKEN_OUT", "RUNBUILT_ADDED=a b"});
    ::unsetenv("RUNBUILT_TAKEN_OUT");
    const std::string root = prefix.Root().string();
    EXPECT_EQ(run.out, root + "|" + root + "|" + root + "/run.pms|headless|none|a b") << run.err;

    struct Case {
        const char* what;
        std::vector<std::string> env;
        bool fClean;
        const char* printed;
    } const cases[] = {
        {"the headless display by default", {}, false, "headless|unset|the test's"},
        {"a display named", {"PM_DISPLAY=sdl"}, false, "sdl|unset|the test's"},
        {"the display taken out", {"PM_DISPLAY"}, false, "none|unset|the test's"},
        {"a clean environment", {}, true, "headless|unset|none"},
        {"a clean environment and what is named", {"RUNBUILT_KEPT=named"}, true, "headless|unset|named"},
    };
    ::setenv("RUNBUILT_KEPT", "the test's", 1);
    for (const Case& c : cases) {
        // No prefix or script is given here, hence "unset" in each row. RUNBUILT_KEPT shows
        // whether the test's own environment came through: a clean one drops it unless the row
        // names it.
        const RunOutcome display = RunBuilt(
            {.program = "/bin/sh",
             .args = {"-c",
                      "printf '%s|%s|%s' \"${PM_DISPLAY-none}\" \"${PM_SCRIPT-unset}\" \"${RUNBUILT_KEPT-none}\""},
             .env = c.env,
             .fCleanEnvironment = c.fClean});
        EXPECT_EQ(display.out, c.printed) << c.what;
    }
    ::unsetenv("RUNBUILT_KEPT");
}

TEST(RunBuilt, GivesTheInputAndEndsARunThatTakesTooLong) {
    pm::test::TempPrefix prefix;
    EXPECT_EQ(Shell(prefix.Root(), "tr a-z A-Z", {}, "two lines\nof input\n").out, "TWO LINES\nOF INPUT\n");
    // cat ends only at the end of its input, so a pipe left open would hang here until the time
    // limit.
    EXPECT_EQ(Shell(prefix.Root(), "cat").out, "") << "no input reads as an empty one";

    // The sleep far outlasts the limit of 1 s, so the run can end early only by being stopped. It
    // has no exit status to give, hence -1.
    const RunOutcome slow = RunBuilt({.program = "/bin/sh", .args = {"-c", "sleep 30"}, .seconds = 1});
    EXPECT_TRUE(slow.fTimedOut);
    EXPECT_EQ(slow.status, -1);
    EXPECT_NE(slow.output.find("still ran after 1 s"), std::string::npos) << slow.output;
}

TEST(RunBuilt, AProgramThatIsNotThereFailsWithItsName) {
    const RunOutcome run = RunBuilt({.program = "no-such-program"});
    EXPECT_EQ(run.status, -1);
    EXPECT_NE(run.err.find(pm::test::BuiltProgram("no-such-program").string()), std::string::npos) << run.err;
}

}  // namespace
