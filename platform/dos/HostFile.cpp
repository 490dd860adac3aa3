/*
 * Opens and reads files only if they are regular ones, so that a FIFO or device at the expected
 * path is turned away with an error. OpenRegularFile checks the type on the open descriptor,
 * ReadRegularFile reads through it to the end, and KindOfFile turns the mode left in st into words
 * for the error text. TooManyOpenFiles stands apart and probes whether descriptors have run out.
 */
#include "dos/HostFile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pm::dos {

int OpenRegularFile(const std::filesystem::path& path, int flags, int* fd, struct stat* st, mode_t createMode) {
    struct stat local {};
    if (!st) st = &local;
    // Without O_NONBLOCK, opening a FIFO that has no writer for reading would wait here, before
    // its type could be checked.
    const int f = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, createMode);
    if (f < 0) {
        // A socket, or a FIFO opened for writing that has no reader, does
        // not open at all.
        const int err = errno;
        // With no descriptor to ask, the path is examined instead; this also fills st, from which
        // the caller names the kind.
        if ((err == ENXIO || err == ENODEV || err == EOPNOTSUPP) && ::stat(path.c_str(), st) == 0 &&
            !S_ISREG(st->st_mode))
            return kNotARegularFile;
        return err;
    }
    if (::fstat(f, st) != 0) {
        const int err = errno;
        ::close(f);
        return err;
    }
    if (!S_ISREG(st->st_mode)) {
        ::close(f);
        return kNotARegularFile;
    }
    if (!(flags & O_NONBLOCK)) ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
    *fd = f;
    return 0;
}

std::string KindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a file";
}

bool ReadRegularFile(const std::filesystem::path& path, std::string& out, std::string* error) {
    int fd = -1;
    struct stat st {};
    const int err = OpenRegularFile(path, O_RDONLY, &fd, &st);
    if (err) {
        if (error) *error = err == kNotARegularFile ? KindOfFile(st.st_mode) + ", not a file" : std::strerror(err);
        return false;
    }
    // Cleared only once the file is open: a failed open leaves out as it was, a failed read leaves
    // the part read so far.
    out.clear();
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string TooManyOpenFiles() {
    // The root folder always exists, so a failure with EMFILE or ENFILE here speaks of
    // descriptors, not of a path.
    const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    const int err = errno;
    if (err != EMFILE && err != ENFILE) return {};
    if (err == ENFILE) return "too many open files on this host";
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return "too many open files (at most " + std::to_string(limit.rlim_cur) + " at once; see ulimit -n)";
}

}  // namespace pm::dos
