// DosCreateDir and DosDeleteDir.
//
// The return codes are the ones OS/2 gives, which differ from a plain
// translation of errno in two places: a name that already exists and a
// directory that is not empty are both ERROR_ACCESS_DENIED.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "bsedos.h"
#include "ErrorTable.h"
#include "dos/PathMap.h"
#include "StaleTemporaries.h"

namespace {

namespace fs = std::filesystem;

bool IsDirectory(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Whether the OS/2 path names the root of its drive ("C:\", "\", "C:").
bool IsDriveRoot(const fs::path& host) {
    std::string os2;
    if (pm::dos::MapToOs2(host, os2) != NO_ERROR) return false;
    return os2.size() <= 3 && os2.size() >= 2 && os2[1] == ':';
}

}  // namespace

PMAPI APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2) {
    if (!pszDirName || !*pszDirName) return ERROR_INVALID_PARAMETER;
    if (peaop2) {
        std::fprintf(stderr, "pm: DosCreateDir with extended attributes is not implemented\n");
        return ERROR_NOT_SUPPORTED;
    }
    fs::path host;
    if (APIRET rc = pm::dos::MapToHost(pszDirName, host)) return rc;
    if (!IsDirectory(host.parent_path())) return ERROR_PATH_NOT_FOUND;
    // A folder in the system's temporary folders is scratch space: it is
    // listed before it is made, and the next start removes it if this
    // process is killed before it does.
    const bool scratch = pm::dos::InSystemTemporaryFolder(host);
    if (scratch) pm::dos::HoldTemporary(host);
    if (::mkdir(host.c_str(), 0777) == 0) {
        if (scratch) pm::dos::ConfirmTemporary(host);
        return NO_ERROR;
    }
    const int err = errno;
    if (scratch) pm::dos::ReleaseTemporary(host);
    errno = err;
    // OS/2 reports a name that is taken, by a file or a directory, as access denied.
    if (errno == EEXIST) return ERROR_ACCESS_DENIED;
    return pm::dos::ErrorFromErrnoForPath(errno, host);
}

PMAPI APIRET APIENTRY DosDeleteDir(PCSZ pszDirName) {
    if (!pszDirName || !*pszDirName) return ERROR_INVALID_PARAMETER;
    fs::path host;
    if (APIRET rc = pm::dos::MapToHost(pszDirName, host)) return rc;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        if (errno == ENOENT) return ERROR_PATH_NOT_FOUND;
        return pm::dos::ErrorFromErrnoForPath(errno, host);
    }
    if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    if (IsDriveRoot(host)) return ERROR_ACCESS_DENIED;
    std::error_code ec;
    if (SameFile(host, fs::current_path(ec))) return ERROR_CURRENT_DIRECTORY;
    if (::rmdir(host.c_str()) == 0) {
        pm::dos::ReleaseTemporary(host);
        return NO_ERROR;
    }
    // A directory that still holds entries is access denied on OS/2.
    if (errno == ENOTEMPTY || errno == EEXIST) return ERROR_ACCESS_DENIED;
    return pm::dos::ErrorFromErrnoForPath(errno, host);
}
