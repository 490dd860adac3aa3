#include "ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "dos/HostFile.h"

namespace pm::prf {
namespace {

namespace chrono = std::chrono;

constexpr chrono::milliseconds kDeadline{5000};

std::atomic<void (*)()> g_whileLocked{nullptr};
std::atomic<chrono::milliseconds::rep> g_deadlineMs{kDeadline.count()};

// The mode a lock file gets: read and write for the owner, and for the
// group when the profile lets the group write; nothing for others.
mode_t LockMode(const struct stat* profile) {
    mode_t mode = S_IRUSR | S_IWUSR;
    if (profile && (profile->st_mode & S_IWGRP)) mode |= S_IRGRP | S_IWGRP;
    return mode;
}

void SayLockRefused(const std::filesystem::path& lock, const std::string& why) {
    std::fprintf(stderr, "pm: profile lock %s: %s; the change is not saved\n", lock.c_str(), why.c_str());
}

// Opens the lock file for writing, making it when it is not there. 0 and
// *fd, or an errno value (said on stderr unless it is the caller's to say).
int OpenLockFile(const std::filesystem::path& profile, const std::filesystem::path& lock, int* fd) {
    struct stat prof {};
    const bool profileThere = ::stat(profile.c_str(), &prof) == 0;
    struct stat st {};
    // Made with no more than its final mode, so that nobody opens it before the fchmod.
    const mode_t mode = LockMode(profileThere ? &prof : nullptr);
    int err = dos::OpenRegularFile(lock, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, fd, &st, mode);
    if (err == 0) {
        if (profileThere && ::fchown(*fd, static_cast<uid_t>(-1), prof.st_gid) != 0) {
            // Not one of our groups: the lock file keeps ours.
        }
        ::fchmod(*fd, mode);
        return 0;
    }
    if (err == EEXIST) err = dos::OpenRegularFile(lock, O_RDWR | O_NOFOLLOW, fd, &st);
    if (err == dos::kNotARegularFile) {
        SayLockRefused(lock, "is " + dos::KindOfFile(st.st_mode) + ", not a file");
        return EACCES;
    }
    if (err) {
        SayLockRefused(lock, std::string("cannot be opened for writing: ") + std::strerror(err));
        return err;
    }
    // One made by an older release may let readers in, one made before the
    // profile was there keeps its group out: ours is set to what the
    // profile's mode asks.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0777) != mode) ::fchmod(*fd, mode);
    return 0;
}

// Takes the lock on fd: at once, or waiting with growing pauses until the
// deadline. 0 or an errno value.
int LockWithDeadline(int fd, bool wait) {
    const auto until = chrono::steady_clock::now() + chrono::milliseconds(g_deadlineMs.load());
    chrono::microseconds pause{50};
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        if (!wait) return EWOULDBLOCK;
        const auto now = chrono::steady_clock::now();
        if (now >= until) return ETIMEDOUT;
        std::this_thread::sleep_for(std::min<chrono::steady_clock::duration>(pause, until - now));
        pause = std::min(pause * 2, chrono::microseconds{2000});
    }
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
        int fd = -1;
        if (int err = OpenLockFile(profile, lock, &fd)) return err;
        if (int err = LockWithDeadline(fd, wait)) {
            ::close(fd);
            if (err == ETIMEDOUT)
                SayLockRefused(lock,
                               "held by another process for more than " + std::to_string(g_deadlineMs.load()) + " ms");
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

void SetLockDeadlineForTesting(std::chrono::milliseconds deadline) {
    g_deadlineMs = deadline.count() > 0 ? deadline.count() : kDeadline.count();
}

void SetWhileLockedForTesting(void (*hook)()) { g_whileLocked = hook; }

void RunWhileLockedHook() {
    if (auto hook = g_whileLocked.load()) hook();
}

}  // namespace pm::prf
