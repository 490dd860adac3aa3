/*
 * Translates host errno values into OS/2 return codes by a table search. ErrorFromErrnoForPath
 * first settles the one case that needs the path, then falls back on the plain translation.
 */
#include "ErrorTable.h"

#include <cerrno>
#include <system_error>

namespace pm::dos {
namespace {

struct ErrnoRow {
    int err;
    APIRET rc;
};

// One row per errno, in any order. Callers whose OS/2 function answers differently must test errno
// first, as DosCreateDir does for EEXIST.
constexpr ErrnoRow kErrnoTable[] = {
    {0, NO_ERROR},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENODEV, ERROR_INVALID_DRIVE},
    {EROFS, ERROR_WRITE_PROTECT},
    {ENXIO, ERROR_NOT_READY},
    {ENOMEDIUM, ERROR_NOT_READY},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {EDEADLK, ERROR_LOCK_VIOLATION},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {E2BIG, ERROR_INVALID_PARAMETER},
    {EINTR, ERROR_INTERRUPT},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ELOOP, ERROR_BAD_PATHNAME},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENOEXEC, ERROR_BAD_EXE_FORMAT},
    {ESPIPE, ERROR_SEEK},
    {EIO, ERROR_GEN_FAILURE},
};

}  // namespace

APIRET ErrorFromErrno(int err) {
    for (const auto& row : kErrnoTable)
        if (row.err == err) return row.rc;
    // An errno without a row becomes the general failure, never NO_ERROR.
    return ERROR_GEN_FAILURE;
}

APIRET ErrorFromErrnoForPath(int err, const std::filesystem::path& hostPath) {
    if (err == ENOENT) {
        std::error_code ec;
        const auto parent = hostPath.parent_path();
        // ENOENT covers both a missing file and a missing directory on the way. For /a/b/c without
        // /a/b the answer is path not found; if /a/b is a directory, or the path is a bare name,
        // it is file not found.
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return ERROR_PATH_NOT_FOUND;
    }
    return ErrorFromErrno(err);
}

}  // namespace pm::dos
