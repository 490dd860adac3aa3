// DosCreateDir and DosDeleteDir with the return codes OS/2 gives.
#include <gtest/gtest.h>

#include "bsedos.h"
#include "platform/dos/TempPrefix.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a C: drive holding a folder with a file in it, a plain file and an empty folder.
// The tests act on them through OS/2 paths and check the result on the host side through c_.
class Directories : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        c_ = prefix_.Drive('C');
        pm::test::WriteFile(c_ / "Full" / "inside.txt", "x");
        pm::test::WriteFile(c_ / "plain.txt", "x");
        fs::create_directories(c_ / "Empty");
    }
    pm::test::TempPrefix prefix_;
    fs::path c_;
};

TEST_F(Directories, CreateAndDeleteWithTheirErrors) {
    // The rows share one tree and run in order: the first two make New and Inner, and later rows
    // delete Inner before New because a folder that is not empty is refused. Empty must last until
    // its final row, since an earlier one needs it to exist.
    struct Case {
        const char* what;
        bool create;  // DosCreateDir, else DosDeleteDir
        const char* path;
        APIRET rc;
    } cases[] = {
        {"new folder", true, "C:\\New", NO_ERROR},
        {"new folder inside it, other case", true, "c:\\NEW\\Inner", NO_ERROR},
        {"folder exists", true, "C:\\Empty", ERROR_ACCESS_DENIED},
        {"file of that name", true, "C:\\plain.txt", ERROR_ACCESS_DENIED},
        {"parent missing", true, "C:\\No\\Such", ERROR_PATH_NOT_FOUND},
        {"bad name", true, "C:\\a|b", ERROR_INVALID_NAME},
        {"no such drive", true, "Q:\\X", ERROR_INVALID_DRIVE},
        {"not empty", false, "C:\\Full", ERROR_ACCESS_DENIED},
        {"not found", false, "C:\\Gone", ERROR_PATH_NOT_FOUND},
        {"a file", false, "C:\\plain.txt", ERROR_PATH_NOT_FOUND},
        {"root", false, "C:\\", ERROR_ACCESS_DENIED},
        {"inner first", false, "C:\\new\\inner", NO_ERROR},
        {"then its parent", false, "C:\\New", NO_ERROR},
        {"empty", false, "C:\\EMPTY", NO_ERROR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.create ? DosCreateDir(c.path, nullptr) : DosDeleteDir(c.path), c.rc) << c.what;
    // The return codes alone don't prove much, so the disk is checked too: the successful deletes
    // took effect and the refused ones left the files in place.
    EXPECT_FALSE(fs::exists(c_ / "New"));
    EXPECT_FALSE(fs::exists(c_ / "Empty"));
    EXPECT_TRUE(fs::exists(c_ / "Full" / "inside.txt"));
    EXPECT_TRUE(fs::exists(c_ / "plain.txt"));
}

TEST_F(Directories, TheCurrentDirectoryStays) {
    // The table above deletes this same empty folder with NO_ERROR, so being the current directory
    // is the one thing that makes the call fail here.
    pm::test::ScopedCwd cwd(c_ / "Empty");
    EXPECT_EQ(DosDeleteDir("C:\\Empty"), (APIRET)ERROR_CURRENT_DIRECTORY);
    EXPECT_TRUE(fs::is_directory(c_ / "Empty"));
}

TEST_F(Directories, ExtendedAttributesAreRefusedLoudly) {
    alignas(8) unsigned char eaop[16] = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(DosCreateDir("C:\\WithEas", reinterpret_cast<PEAOP2>(eaop)), (APIRET)ERROR_NOT_SUPPORTED);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not implemented"), std::string::npos);
    // The refusal must come before anything is made, or a folder without its attributes would stay
    // behind.
    EXPECT_FALSE(fs::exists(c_ / "WithEas"));
}

}  // namespace
