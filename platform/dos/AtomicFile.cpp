#include "dos/AtomicFile.h"
#include "StaleTemporaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace pm::dos {
namespace {

std::mutex g_faultMutex;
std::optional<SaveFault> g_fault;
std::atomic<unsigned> g_tempSerial{0};
constexpr unsigned kNameAttempts = 1000;
// Content goes to the temporary file in pieces of this size, and the disk is
// told to start writing each piece as soon as it is there: the flush at the
// end then waits for the last piece only, not for the whole file, which on a
// 25 MB copy about halves the time from the first byte to the flushed file.
constexpr size_t kWritebackPiece = size_t(2) << 20;
std::atomic<ReplaceWatcher> g_watcher{nullptr};

void Tell(const std::filesystem::path& target, int content, ReplaceStage stage) {
    if (ReplaceWatcher watcher = g_watcher.load()) watcher(target, content, stage);
}

bool FaultAt(SaveStep step) {
    std::lock_guard lock(g_faultMutex);
    return g_fault && g_fault->step == step;
}

// How many more bytes may be written before an injected write failure; none
// when no write failure is injected.
std::optional<size_t> WriteBudget() {
    std::lock_guard lock(g_faultMutex);
    if (g_fault && g_fault->step == SaveStep::Write) return g_fault->bytesBeforeFailure;
    return std::nullopt;
}

// Files from this size up are let go on a thread of their own once replaced.
constexpr off_t kLetGoAside = off_t(1) << 20;

// The file a rename is about to replace, held open across the rename when it
// is large: the file system then frees its content (a picture's 25 MB) when
// this descriptor is closed, rather than inside the rename on the thread
// that replaces, which may be the one that handles input. -1 when there is
// nothing worth holding.
int HoldReplaced(const std::filesystem::path& target) {
    const int fd = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kLetGoAside)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes a replaced file's descriptor on a thread of its own. At the same
// priority as the rest: the freeing holds the file system's journal, and
// a thread that waited for idle processors while holding it would hold up
// every flush meanwhile.
void LetGoAside(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to be had: freed here, as without one
    }
}

void SyncDirectoryOf(const std::filesystem::path& file) {
    const auto dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void SetReplaceWatcher(ReplaceWatcher watcher) { g_watcher.store(watcher); }

void SetSaveFaultForTesting(std::optional<SaveFault> fault) {
    std::lock_guard lock(g_faultMutex);
    g_fault = fault;
}

AtomicWriter::~AtomicWriter() { Abandon(); }

void AtomicWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        ReleaseTemporary(temp_);
        Tell(target_, -1, ReplaceStage::Abandoned);
    }
    temp_.clear();
}

int AtomicWriter::Open(const std::filesystem::path& target, std::optional<unsigned> mode, unsigned newMode) {
    Abandon();
    target_ = target;
    written_ = 0;
    handedToDisk_ = 0;
    if (FaultAt(SaveStep::Open)) return EIO;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const bool finalModeLater = mode || replacing;
    // The temporary file lies in the target's directory, so the rename stays
    // on one file system and is atomic. It is listed before it is made, so
    // that the next start removes it should this process be killed before
    // the end. A name that is taken (left by a killed process of the same
    // pid) is passed over.
    for (unsigned attempt = 0;; ++attempt) {
        temp_ = TemporaryPathFor(target, ::getpid(), g_tempSerial++);
        HoldTemporary(temp_);
        // Open for reading too, so that a watcher can read the content.
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                     finalModeLater ? 0600 : static_cast<mode_t>(newMode & 07777));
        if (fd_ >= 0) break;
        const int err = errno;
        ReleaseTemporary(temp_);
        temp_.clear();
        if (err != EEXIST || attempt >= kNameAttempts) return err;
    }
    ConfirmTemporary(temp_);
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Only a privileged process may give a file away; any process may
        // keep the group when it belongs to it. What cannot be kept is the
        // writer's, as for any file it creates.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int groupKept = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    // After the owner: a change of owner clears the set-id bits.
    if (finalModeLater) {
        const mode_t want = static_cast<mode_t>(mode ? *mode : old.st_mode & 07777);
        if (::fchmod(fd_, want) != 0) {
            const int err = errno;
            Abandon();
            return err;
        }
    }
    return 0;
}

int AtomicWriter::Write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return EBADF;
    size_t allowed = bytes.size();
    bool fail = false;
    if (auto budget = WriteBudget()) {
        const size_t left = *budget > written_ ? *budget - written_ : 0;
        if (left < allowed) {
            allowed = left;
            fail = true;
        }
    }
    size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(fd_, bytes.data() + done, std::min(allowed - done, kWritebackPiece));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            Abandon();
            return err;
        }
        done += static_cast<size_t>(n);
        Wrote(static_cast<size_t>(n));
    }
    if (fail) {
        Abandon();
        return EIO;
    }
    return 0;
}

int AtomicWriter::CopyFrom(int fd) {
    if (fd_ < 0) return EBADF;
    // copy_file_range first; a write failure a test injects, and file
    // systems or kernels that cannot copy between these files, go through
    // a buffer.
    bool inKernel = !WriteBudget();
    if (written_ == 0 && ::lseek(fd, 0, SEEK_CUR) == 0) Tell(target_, fd, ReplaceStage::CopyBegins);
    while (inKernel) {
        const ssize_t n = ::copy_file_range(fd, nullptr, fd_, nullptr, kWritebackPiece, 0);
        if (n == 0) return 0;
        if (n > 0) {
            Wrote(static_cast<size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (written_ == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                              errno == EBADF || errno == EPERM))
            inKernel = false;
        else {
            const int err = errno;
            Abandon();
            return err;
        }
    }
    std::vector<uint8_t> buf(size_t(1) << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            Abandon();
            return err;
        }
        if (n == 0) return 0;
        if (int err = Write({buf.data(), static_cast<size_t>(n)})) return err;
    }
}

void AtomicWriter::Wrote(size_t bytes) {
    written_ += bytes;
    // Each whole piece is handed to the disk now. This only starts the
    // writing and reports nothing: the flush in Commit() waits for all of
    // it and is where a failure of the disk shows.
    while (written_ - handedToDisk_ >= kWritebackPiece) {
        ::sync_file_range(fd_, off_t(handedToDisk_), off_t(kWritebackPiece), SYNC_FILE_RANGE_WRITE);
        handedToDisk_ += kWritebackPiece;
    }
}

int AtomicWriter::Commit() {
    if (fd_ < 0) return EBADF;
    Tell(target_, fd_, ReplaceStage::ContentComplete);
    auto fail = [&](int err) {
        Abandon();
        return err;
    };
    if (FaultAt(SaveStep::Sync) || ::fsync(fd_) != 0) return fail(FaultAt(SaveStep::Sync) ? EIO : errno);
    const bool closeFault = FaultAt(SaveStep::Close);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closeFault || closed != 0) return fail(closeFault ? EIO : errno);
    const int replaced = HoldReplaced(target_);
    if (FaultAt(SaveStep::Rename) || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = FaultAt(SaveStep::Rename) ? EIO : errno;
        if (replaced >= 0) ::close(replaced);
        return fail(err);
    }
    LetGoAside(replaced);
    ReleaseTemporary(temp_);
    temp_.clear();
    Tell(target_, -1, ReplaceStage::InPlace);
    SyncDirectoryOf(target_);
    return 0;
}

int WriteFileAtomic(const std::filesystem::path& target, std::span<const uint8_t> data, std::optional<unsigned> mode,
                    unsigned newMode) {
    AtomicWriter writer;
    if (int err = writer.Open(target, mode, newMode)) return err;
    if (int err = writer.Write(data)) return err;
    return writer.Commit();
}

}  // namespace pm::dos
