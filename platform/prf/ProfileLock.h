// The lock that makes a change of a profile one step for every process on
// the host: an advisory lock (flock) on a lock file beside the profile,
// ".NAME.lock", held only while one change is read, applied and saved.
//
// The kernel drops the lock when its holder ends, however it ends, so a
// writer killed while holding it blocks nobody. The lock file stays; it is
// never removed, because a process that removed it while another waited on
// it would let a third take a second, unrelated lock.
#pragma once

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

    // Waits for the lock of the profile. Returns 0 or an errno value. A lock
    // file it makes gets the profile's mode without write access for others
    // (a new file's usual mode, no more than 0664, when the profile is not
    // there yet), and the profile's group.
    int Acquire(const std::filesystem::path& profile);
    // The same without waiting: EWOULDBLOCK when another holds it.
    int TryAcquire(const std::filesystem::path& profile);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int Take(const std::filesystem::path& profile, bool wait);

    int fd_ = -1;
};

// Called while a change holds the lock, after the profile has been read
// again and before it is saved; tests use it to stop a writer there.
void SetWhileLockedForTesting(void (*hook)());
void RunWhileLockedHook();

}  // namespace pm::prf
