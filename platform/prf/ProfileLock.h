// The lock that makes a change of a profile one step for every process on
// the host: an advisory lock (flock) on a lock file beside the profile,
// ".NAME.lock", held only while one change is read, applied and saved.
//
// The kernel drops the lock when its holder ends, however it ends, so a
// writer killed while holding it blocks nobody. Only who may write the
// profile may hold its lock: the lock is taken on a descriptor open for
// writing, and the lock file grants read and write together, to those the
// profile grants write (never to others), so a user who may only read the
// profile cannot open it at all. A wait for the lock has a deadline: a
// holder that keeps it longer (stopped, or hostile) makes the change fail,
// said on stderr with the lock's name, instead of stalling the writer. The lock file stays; it is
// never removed, because a process that removed it while another waited on
// it would let a third take a second, unrelated lock.
#pragma once

#include <chrono>
#include <filesystem>

namespace pm::prf {

class ProfileLock {
public:
    ProfileLock() = default;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ~ProfileLock() { Release(); }

    // The lock file of a profile.
    static std::filesystem::path LockPathOf(const std::filesystem::path& profile);

    // Waits for the lock of the profile, up to the deadline. Returns 0 or an
    // errno value (ETIMEDOUT when the deadline passed; EACCES when the lock
    // file cannot be opened for writing or is no regular file). A lock file
    // it makes, or one of its own that grants more, gets read and write for
    // the owner and for the profile's group when the profile grants the
    // group write (only the owner when the profile is not there yet), and
    // the profile's group.
    int Acquire(const std::filesystem::path& profile);
    // The same without waiting: EWOULDBLOCK when another holds it.
    int TryAcquire(const std::filesystem::path& profile);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int Take(const std::filesystem::path& profile, bool wait);

    int fd_ = -1;
};

// How long Acquire waits for another holder; a few seconds unless a test
// sets it shorter.
void SetLockDeadlineForTesting(std::chrono::milliseconds deadline);

// Called while a change holds the lock, after the profile has been read
// again and before it is saved; tests use it to stop a writer there.
void SetWhileLockedForTesting(void (*hook)());
void RunWhileLockedHook();

}  // namespace pm::prf
