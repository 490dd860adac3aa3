#include "Attributes.h"

#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace pm::dos {

namespace {

// The attributes from the xattr's value (n bytes read into buf, or n <= 0
// when there is none) and the host facts.
ULONG Decide(ssize_t n, const char* buf, const char* name, mode_t mode) {
    ULONG attr = 0;
    if (n > 0) {
        attr = static_cast<ULONG>(std::strtoul(buf, nullptr, 10)) & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    } else if (!S_ISDIR(mode)) {
        attr = FILE_ARCHIVED;
    }
    return attr | HostAttributes(name, mode);
}

// getxattrat(2) arrived in Linux 6.13; the C library does not wrap it yet.
// Its number is the same on every architecture.
constexpr long kSysGetxattrat = 464;

struct XattrArgs {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};

std::atomic<bool> g_noGetxattrat{false};  // the kernel lacks it: walk the path instead

// Reads the xattr of dir/name into buf, as getxattr(2) of the full path would.
ssize_t ReadAttrXattrAt(int dirFd, const std::filesystem::path& dir, const char* name, char* buf, size_t cb) {
    if (!g_noGetxattrat.load(std::memory_order_relaxed)) {
        XattrArgs args{reinterpret_cast<uintptr_t>(buf), static_cast<uint32_t>(cb), 0};
        const long n = ::syscall(kSysGetxattrat, dirFd, name, 0u, kAttrXattr, &args, sizeof args);
        if (n >= 0 || errno == ENODATA || errno == ENOTSUP) return static_cast<ssize_t>(n);
        if (errno == ENOSYS) g_noGetxattrat.store(true, std::memory_order_relaxed);
        // Any other refusal (a filter on new system calls, say) is asked again the old way.
    }
    return ::getxattr((dir / name).c_str(), kAttrXattr, buf, cb);
}

}  // namespace

ULONG HostAttributes(const char* name, mode_t mode) {
    ULONG attr = 0;
    if (name[0] == '.') attr |= FILE_HIDDEN;
    if (!(mode & S_IWUSR)) attr |= FILE_READONLY;
    if (S_ISDIR(mode)) attr |= FILE_DIRECTORY;
    return attr;
}

ULONG FileAttributes(const std::filesystem::path& host, const struct stat& st) {
    char buf[16] = {};
    const ssize_t n = ::getxattr(host.c_str(), kAttrXattr, buf, sizeof buf - 1);
    return Decide(n, buf, host.filename().c_str(), st.st_mode);
}

ULONG FileAttributesAt(int dirFd, const std::filesystem::path& dir, const char* name, mode_t mode) {
    char buf[16] = {};
    const ssize_t n = ReadAttrXattrAt(dirFd, dir, name, buf, sizeof buf - 1);
    return Decide(n, buf, name, mode);
}

ULONG PlainAttributes(const char* name, mode_t mode) { return Decide(-1, nullptr, name, mode); }

bool HasAttributeXattrAt(int dirFd, const std::filesystem::path& dir, const char* name) {
    char buf[16];
    return ReadAttrXattrAt(dirFd, dir, name, buf, sizeof buf - 1) > 0;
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
