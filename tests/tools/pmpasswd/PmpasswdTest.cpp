// The lockup password tool fed by a script: from a pipe it takes two lines,
// as a typist gives the password twice on a terminal, and stores or prints a
// hash only when both are the same non-empty password; otherwise it says why
// and the prefix's stored hash stays as it was.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/Programs.h"
#include "wp/LockupPassword.h"

namespace pm::test {
namespace {

namespace fs = std::filesystem;

// The hash stored in a pm.conf, or "" when it holds none.
std::string StoredHash(const fs::path& conf) {
    std::istringstream lines(ReadFile(conf));
    const std::string key = std::string(pm::wp::kLockHashKey) + " = ";
    std::string hash;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key, 0) == 0) hash = line.substr(key.size());
    return hash;
}

TEST(PasswordFromAPipe, TwoLinesThatAgreeOrNothingChanges) {
    struct Case {
        const char* input;
        const char* password;  // the password stored, or nullptr when refused
        const char* said;      // on stderr when refused
    };
    const Case cases[] = {
        {"pass word\npass word\n", "pass word", nullptr},
        {"s\xc3\xa9same\ns\xc3\xa9same", "s\xc3\xa9same", nullptr},  // no end of line after the second
        {"first\nfirst\nthird line\n", "first", nullptr},
        {"dos lines\r\ndos lines\r\n", "dos lines", nullptr},  // a file written with CR LF ends
        {"tab\there\ntab\there\n", nullptr, "cannot take"},
        {"cr\rinside\ncr\rinside\n", nullptr, "cannot take"},
        {"100 \xe2\x82\xac\n100 \xe2\x82\xac\n", nullptr, "cannot take"},  // the euro sign: not in the code page
        {"latin\xe9\nlatin\xe9\n", nullptr, "cannot take"},                // not UTF-8
        {"one\ntwo\n", nullptr, "the two passwords differ; nothing changed"},
        {"once\n", nullptr, "the password was given once"},
        {"once", nullptr, "the password was given once"},
        {"secret\nsecret \n", nullptr, "the two passwords differ"},
        {"", nullptr, "no password given"},
        {"\n\n", nullptr, "an empty password"},
    };
    TempPrefix dir;
    const fs::path prefix = dir.Root() / "prefix", conf = prefix / "pm.conf";
    ASSERT_EQ(RunBuilt({.program = "pmpasswd", .args = {"--prefix", prefix.string()}, .input = "old\nold\n"}).status,
              0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        // Printed only: the hash line on stdout.
        const RunOutcome printed = RunBuilt({.program = "pmpasswd", .args = {"--print"}, .input = c.input});
        // Stored: the line in the prefix's pm.conf.
        const std::string before = StoredHash(conf);
        ASSERT_TRUE(pm::wp::PasswordMatches("old", before)) << before;
        const RunOutcome stored =
            RunBuilt({.program = "pmpasswd", .args = {"--prefix", prefix.string()}, .input = c.input});
        const std::string after = StoredHash(conf);
        if (c.password) {
            EXPECT_EQ(printed.status, 0) << printed.err;
            const std::string line = std::string(pm::wp::kLockHashKey) + " = ";
            ASSERT_EQ(printed.out.rfind(line, 0), 0u) << printed.out;
            EXPECT_TRUE(pm::wp::PasswordMatches(c.password,
                                                printed.out.substr(line.size(), printed.out.size() - line.size() - 1)))
                << printed.out;
            EXPECT_EQ(stored.status, 0) << stored.err;
            EXPECT_TRUE(pm::wp::PasswordMatches(c.password, after)) << after;
            // Back to the old password for the next case.
            ASSERT_EQ(
                RunBuilt({.program = "pmpasswd", .args = {"--prefix", prefix.string()}, .input = "old\nold\n"}).status,
                0);
        } else {
            for (const RunOutcome* r : {&printed, &stored}) {
                EXPECT_EQ(r->status, 1);
                EXPECT_EQ(r->out, "");
                EXPECT_NE(r->err.find(c.said), std::string::npos) << r->err;
            }
            EXPECT_EQ(after, before) << "a refused password changed the stored hash";
        }
    }
}

}  // namespace
}  // namespace pm::test
