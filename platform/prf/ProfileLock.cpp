#include "ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pm::prf {
namespace {

std::atomic<void (*)()> g_whileLocked{nullptr};

// Opens the lock file, making it when it is not there. Only read access is
// asked for: flock needs no more, so whoever may read the profile may lock it.
int OpenLockFile(const std::filesystem::path& profile, const std::filesystem::path& lock) {
    int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0664);
    if (fd >= 0) {
        struct stat st {};
        if (::stat(profile.c_str(), &st) == 0) {
            if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
                // Not one of our groups: the lock file keeps ours.
            }
            ::fchmod(fd, (st.st_mode & 0666 & ~static_cast<mode_t>(S_IWOTH)) | S_IRUSR);
        }
        return fd;
    }
    if (errno != EEXIST) return -1;
    return ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

}  // namespace

std::filesystem::path ProfileLock::LockPathOf(const std::filesystem::path& profile) {
    return profile.parent_path() / ("." + profile.filename().string() + ".lock");
}

int ProfileLock::Acquire(const std::filesystem::path& profile) { return Take(profile, true); }

int ProfileLock::TryAcquire(const std::filesystem::path& profile) { return Take(profile, false); }

int ProfileLock::Take(const std::filesystem::path& profile, bool wait) {
    Release();
    const std::filesystem::path lock = LockPathOf(profile);
    for (;;) {
        const int fd = OpenLockFile(profile, lock);
        if (fd < 0) return errno;
        int rc;
        do rc = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int err = errno;
            ::close(fd);
            return err;
        }
        // The lock counts only when it is on the file that has the name now:
        // one that was removed and made anew while we waited is another lock.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(lock.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            return 0;
        }
        ::close(fd);
    }
}

void ProfileLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
    fd_ = -1;
}

void SetWhileLockedForTesting(void (*hook)()) { g_whileLocked = hook; }

void RunWhileLockedHook() {
    if (auto hook = g_whileLocked.load()) hook();
}

}  // namespace pm::prf
