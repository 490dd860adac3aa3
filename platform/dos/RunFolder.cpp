/*
 * Gives the path of the prefix's run folder, makes the folder when missing and decides whether it
 * may be used. The checks go from creation to type, owner and permission bits, and the first that
 * fails puts its reason in the caller's string.
 */
#include "RunFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/Settings.h"

namespace pm::dos {

std::filesystem::path RunFolderPath() { return PrefixDir() / "run"; }

bool CheckRunFolder(std::string* error) {
    const std::filesystem::path folder = RunFolderPath();
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = folder.string() + " cannot be made: " + std::strerror(errno);
        return false;
    }
    // lstat describes the entry itself, so a symbolic link fails the directory test even when it
    // leads to a proper folder.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        *error = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = folder.string() + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *error = folder.string() + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        *error = folder.string() + " is open to others (mode " + mode + ", not 0700)";
        return false;
    }
    return true;
}

}  // namespace pm::dos
