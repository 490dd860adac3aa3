#include "dos/Attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace pm::dos {

ULONG FileAttributes(const std::filesystem::path& host, const struct stat& st) {
    ULONG attr = 0;
    char buf[16] = {};
    const ssize_t n = ::getxattr(host.c_str(), kAttrXattr, buf, sizeof buf - 1);
    if (n > 0) {
        attr = static_cast<ULONG>(std::strtoul(buf, nullptr, 10)) & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    } else if (!S_ISDIR(st.st_mode)) {
        attr = FILE_ARCHIVED;
    }
    const std::string name = host.filename().string();
    if (!name.empty() && name[0] == '.') attr |= FILE_HIDDEN;
    if (!(st.st_mode & S_IWUSR)) attr |= FILE_READONLY;
    if (S_ISDIR(st.st_mode)) attr |= FILE_DIRECTORY;
    return attr;
}

int SetFileAttributes(const std::filesystem::path& host, ULONG attributes) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return errno;
    const mode_t mode = (attributes & FILE_READONLY) ? (st.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                                     : (st.st_mode | S_IWUSR);
    if (::chmod(host.c_str(), mode & 07777) != 0) return errno;
    const ULONG kept = attributes & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    if (kept == FILE_ARCHIVED) {
        // The plain case needs no xattr; remove a stale one.
        ::removexattr(host.c_str(), kAttrXattr);
        return 0;
    }
    const std::string text = std::to_string(kept);
    if (::setxattr(host.c_str(), kAttrXattr, text.data(), text.size(), 0) != 0) return errno;
    return 0;
}

}  // namespace pm::dos
