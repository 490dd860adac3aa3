/*
 * Checks how host errno values become OS/2 return codes, first by number alone and then with the
 * path that failed.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "dos/ErrorTable.h"
#include "platform/dos/TempPrefix.h"

// The OS/2 numbers themselves are part of the interface: programs show them.
TEST(ErrorTable, HostErrorsBecomeOs2ReturnCodes) {
    // clang-format off
    struct Case {
        int err;
        APIRET rc;
    } const cases[] = {
        {0, 0},       {ENOENT, 2},   {ENOTDIR, 3},  {EMFILE, 4},       {EACCES, 5},  {EPERM, 5},
        {EBADF, 6},   {ENOMEM, 8},   {EROFS, 19},   {ETXTBSY, 32},     {EEXIST, 80}, {EINVAL, 87},
        {ENOSPC, 112}, {ENAMETOOLONG, 206}, {ENOTEMPTY, 145}, {EXDEV, 17}, {EIO, 31}, {EHOSTDOWN, 31},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(pm::dos::ErrorFromErrno(c.err), c.rc) << "errno " << c.err;
}

// The errno is ENOENT both times, so the path has to decide: the root of the prefix exists, which
// leaves the file missing, while "nodir" does not, which makes it the path.
TEST(ErrorTable, MissingDirectoryIsPathNotFound) {
    pm::test::TempPrefix prefix;
    EXPECT_EQ(pm::dos::ErrorFromErrnoForPath(ENOENT, prefix.Root() / "missing.txt"), (APIRET)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(pm::dos::ErrorFromErrnoForPath(ENOENT, prefix.Root() / "nodir" / "missing.txt"),
              (APIRET)ERROR_PATH_NOT_FOUND);
}
