/*
 * Runs the built prfutil program as a separate process and judges it by exit status, output and
 * the bytes it leaves on disk. SetUp gives each test a fresh copy of cb2.ini in a temporary
 * folder, so edits never reach the shared fixture. Do starts the tool once per command, so an edit
 * seen by a later command must have been saved to the file in between.
 */
#include <gtest/gtest.h>

#include "platform/dos/TempPrefix.h"
#include "platform/prf/Fixtures.h"
#include "support/RunBuilt.h"

namespace fs = std::filesystem;
using pm::test::FixturePath;
using pm::test::ReadBytes;

namespace {

using ToolRun = pm::test::RunOutcome;

class PrfutilTool : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing fixture skips the test, body included, while a missing prfutil on the next
        // line fails it.
        REQUIRE_FIXTURE("cb2.ini");
        ASSERT_TRUE(fs::exists(fs::path(TAMRIND_BUILD_DIR) / "prfutil")) << "prfutil is not built";
        file_ = dir_.Root() / "cb2.ini";
        fs::copy_file(FixturePath("cb2.ini"), file_);
    }
    ToolRun Do(std::vector<std::string> args) { return pm::test::RunBuilt({.program = "prfutil", .args = args}); }

    pm::test::TempPrefix dir_;
    fs::path file_;
};

}  // namespace

TEST_F(PrfutilTool, ListAndGet) {
    ToolRun r = Do({"list", file_});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "CD Boot/2\tNLS\t557300\n");
    r = Do({"get", file_, "CD Boot/2", "NLS"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The explicit length 3 keeps the closing zero, which is part of the stored value: 55 73 00 in
    // the listing above.
    EXPECT_EQ(r.out, std::string("Us\0", 3));
}

TEST_F(PrfutilTool, EditsAreSavedAndCopyRewritesByteForByte) {
    ASSERT_EQ(Do({"set", file_, "Tamrind", "Text", "hello"}).status, 0);
    ASSERT_EQ(Do({"setbin", file_, "Tamrind", "Bin", "00ff10"}).status, 0);
    ToolRun r = Do({"list", file_});
    // set stores a closing zero after the text (hello becomes 68656c6c6f00), while setbin stores
    // just the bytes given.
    EXPECT_EQ(r.out, "CD Boot/2\tNLS\t557300\nTamrind\tText\t68656c6c6f00\nTamrind\tBin\t00ff10\n");
    ASSERT_EQ(Do({"delete", file_, "Tamrind", "Text"}).status, 0);
    // Without a key, delete removes the whole application, here with Bin still in it.
    ASSERT_EQ(Do({"delete", file_, "Tamrind"}).status, 0);
    EXPECT_EQ(ReadBytes(file_), ReadBytes(FixturePath("cb2.ini"))) << "back to the original bytes";

    REQUIRE_FIXTURE("os2jobj.ini");
    const fs::path out = dir_.Root() / "copy.ini";
    ASSERT_EQ(Do({"copy", FixturePath("os2jobj.ini"), out}).status, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(FixturePath("os2jobj.ini")));
}

TEST_F(PrfutilTool, FailuresSayWhyAndChangeNothing) {
    const fs::path damaged = dir_.Root() / "damaged.ini";
    {
        auto bytes = ReadBytes(file_);
        bytes.resize(bytes.size() - 1);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before they are read back below.
        std::ofstream(damaged, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const auto damagedBefore = ReadBytes(damaged);
    const auto before = ReadBytes(file_);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } const cases[] = {
        {{"list", (dir_.Root() / "missing.ini").string()}, "no such file"},
        {{"get", file_, "NoApp", "NLS"}, "no application"},
        {{"get", file_, "CD Boot/2", "NoKey"}, "no key"},
        {{"delete", file_, "NoApp"}, "no application"},
        {{"delete", file_, "CD Boot/2", "NoKey"}, "no key"},
        {{"setbin", file_, "A", "k", "0g"}, "not a hex string"},
        {{"set", damaged, "A", "k", "v"}, "damaged"},
        {{"list", damaged}, "damaged"},
        {{"copy", damaged, (dir_.Root() / "out.ini").string()}, "damaged"},
        {{"frobnicate", file_}, "usage"},
    };
    for (const auto& c : cases) {
        ToolRun r = Do(c.args);
        EXPECT_NE(r.status, 0) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args[0];
    }
    // Compared once after the loop, so a change made by one of the refused commands shows up here.
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_EQ(ReadBytes(damaged), damagedBefore);
    EXPECT_FALSE(fs::exists(dir_.Root() / "out.ini"));
}
