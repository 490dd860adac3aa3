// One loader thread, started at the first request and joined when the
// process ends. Requests and results pass through two slots under one lock:
// the newest request waiting to be decoded, and the newest finished result
// waiting to be taken. A request that arrives during a decode waits in its
// slot, so at most one decode runs and at most one picture waits.
//
// A replacement of the file the desktop showed last (a copy onto the
// desktop's picture file, as an installation makes) is decoded ahead: from
// the file being copied while the copy runs (kept when that file did not
// change meanwhile), else from the new content while it is flushed to the
// disk. The request that follows takes that picture when the file it finds
// is still the one that was decoded (same device, inode, size and times),
// and decodes the file anew otherwise.
#include "BackgroundLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "dos/AtomicFile.h"
#include "dos/PathMap.h"
#include "dos/Processors.h"
#include "host/HostAhead.h"
#include "host/HostHandOver.h"
#include "win/Input.h"
#include "KeptPicture.h"
#include "LockupPicture.h"

namespace pm::wp {

namespace {

struct Request {
    ULONG number = 0;
    HWND hwnd = NULLHANDLE;
    std::string path;
    int cx = 0, cy = 0;
};

struct Finished {
    ULONG number = 0;
    LoadedBackground result;
};

// A picture decoded ahead from a replacement's content (from the file being
// copied while the copy runs, or from the finished content); usable once the
// replacement is in place, while the file keeps the stamp it had then.
struct Ahead {
    std::filesystem::path host;
    int fd = -1;      // the content to decode, until the loader takes it
    int source = -1;  // the file being copied, until the copy is complete
    FileStamp sourceStamp;
    uint64_t device = 0, inode = 0;  // the temporary file that becomes the target
    int cx = 0, cy = 0;
    bool contentKnown = false;  // the finished content is what is decoded
    bool decoded = false;
    bool inPlace = false;
    FileStamp stamp;
    std::optional<gpi::Surface> picture;
};

void WatchReplacements(const std::filesystem::path& target, int content, dos::ReplaceStage stage);

class Loader {
public:
    Loader() { dos::SetReplaceWatcher(WatchReplacements); }

    ~Loader() {
        dos::SetReplaceWatcher(nullptr);
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            DropAhead();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    ULONG Request(HWND hwnd, std::string_view path, int cx, int cy) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        waiting_ = wp::Request{++newest_, hwnd, std::string(path), cx, cy};
        std::filesystem::path host;
        lastHost_ = dos::MapToHost(path, host) == NO_ERROR ? host : std::filesystem::path();
        lastCx_ = cx;
        lastCy_ = cy;
        finished_.reset();  // overtaken: nobody will take it
        work_.Set(true);
        wake_.notify_all();
        return newest_;
    }

    std::optional<LoadedBackground> Take(ULONG number) {
        std::lock_guard lock(mutex_);
        if (number != newest_ || !finished_ || finished_->number != number) return std::nullopt;
        LoadedBackground result = std::move(finished_->result);
        finished_.reset();
        work_.Set(false);
        return result;
    }

    void Keep(HWND hwnd, std::shared_ptr<const gpi::Surface> picture, std::optional<KeptSource> source) {
        ULONG number = 0;
        {
            std::lock_guard lock(mutex_);
            keep_ = std::move(picture);
            keepSource_ = std::move(source);
            keepHwnd_ = hwnd;
            number = ++keepNumber_;
            keepHeld_ = true;
            keepWork_.Set(hwnd != NULLHANDLE);
        }
        // On one or two processors the host desktop's hand-over of the same
        // picture goes first; on more they do not take turns.
        if (dos::UsableProcessors() <= 2)
            WhenHostIdle([this, number] { ReleaseKeep(number); });
        else
            ReleaseKeep(number);
    }

    void ReleaseKeep(ULONG number) {
        std::lock_guard lock(mutex_);
        if (number != keepNumber_ || stopping_) return;
        keepHeld_ = false;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_all();
    }

    void Kept(ULONG number) {
        std::lock_guard lock(mutex_);
        if (number == keepNumber_ && !keep_) keepWork_.Set(false);
    }

    void Cancel() {
        std::lock_guard lock(mutex_);
        keep_.reset();
        keepWork_.Set(false);
        ++newest_;  // whatever is decoding now is overtaken
        waiting_.reset();
        finished_.reset();
        work_.Set(false);
        DropAhead();
        lastHost_.clear();
    }

    // A replacement of some file has reached a stage (see WatchReplacements).
    // On one or two processors a decode ahead waits for the host desktop's
    // hand-over that the same copy began (HostAhead.h): the host's picture
    // is the one waited for, the desktop's is taken only after the copy.
    void Replacement(const std::filesystem::path& target, int content, dos::ReplaceStage stage) {
        ULONG held = 0;
        {
            std::lock_guard lock(mutex_);
            aheadStarted_ = false;
            ReplacementLocked(target, content, stage);
            if (aheadStarted_ && dos::UsableProcessors() <= 2) {
                aheadHeld_ = true;
                held = ++aheadNumber_;
            }
        }
        if (held) WhenHostIdle([this, held] { ReleaseAhead(held); });
    }

    void ReleaseAhead(ULONG number) {
        std::lock_guard lock(mutex_);
        if (number != aheadNumber_) return;
        aheadHeld_ = false;
        wake_.notify_all();
    }

    void ReplacementLocked(const std::filesystem::path& target, int content, dos::ReplaceStage stage) {
        if (stopping_ || lastHost_.empty() || target != lastHost_) return;
        struct stat st {};
        switch (stage) {
        case dos::ReplaceStage::CopyBegins:
            if (StartAhead(target, content) && ::fstat(content, &st) == 0) {
                ahead_->source = ::fcntl(content, F_DUPFD_CLOEXEC, 0);
                ahead_->sourceStamp = StampOf(st);
            }
            return;
        case dos::ReplaceStage::ContentComplete: {
            if (::fstat(content, &st) != 0) {
                DropAhead();
                return;
            }
            // The copied file decoded since the copy began stands when it
            // did not change meanwhile; otherwise the content is decoded.
            struct stat now {};
            const bool sourceStands = ahead_ && ahead_->host == target && ahead_->source >= 0 &&
                                      ::fstat(ahead_->source, &now) == 0 && StampOf(now) == ahead_->sourceStamp &&
                                      now.st_size == st.st_size;
            if (!sourceStands && !StartAhead(target, content)) return;
            if (ahead_->source >= 0) ::close(ahead_->source);
            ahead_->source = -1;
            ahead_->device = uint64_t(st.st_dev);
            ahead_->inode = uint64_t(st.st_ino);
            ahead_->contentKnown = true;
            return;
        }
        case dos::ReplaceStage::InPlace:
            // In place only when the target is now the file that was decoded.
            if (ahead_ && ahead_->host == target && ahead_->contentKnown && !ahead_->inPlace &&
                ::stat(target.c_str(), &st) == 0 && uint64_t(st.st_dev) == ahead_->device &&
                uint64_t(st.st_ino) == ahead_->inode) {
                ahead_->inPlace = true;
                ahead_->stamp = StampOf(st);
                return;
            }
            DropAhead();
            return;
        case dos::ReplaceStage::Abandoned: DropAhead(); return;
        }
    }

    bool Pending() {
        std::lock_guard lock(mutex_);
        return work_.Pending();
    }

    void SetHook(std::function<void(std::string_view)> hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

private:
    void DropAhead() {
        aheadHeld_ = false;
        if (ahead_ && ahead_->fd >= 0) ::close(ahead_->fd);
        if (ahead_ && ahead_->source >= 0) ::close(ahead_->source);
        ahead_.reset();
    }

    // Begins decoding content ahead for target, in place of any earlier one.
    // Under the lock.
    bool StartAhead(const std::filesystem::path& target, int content) {
        DropAhead();
        // Only a plain bitmap's request comes to the loader; any other
        // picture is decoded when the object is set, and decoding it here
        // too would only hold a second copy of it meanwhile.
        char head[2] = {};
        if (::pread(content, head, sizeof head, 0) != ssize_t(sizeof head) || head[0] != 'B' || head[1] != 'M')
            return false;
        const int fd = ::fcntl(content, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return false;
        ahead_.emplace();
        ahead_->host = target;
        ahead_->fd = fd;
        ahead_->cx = lastCx_;
        ahead_->cy = lastCy_;
        aheadStarted_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_all();
        return true;
    }

    // Whether a replacement's content waits to be decoded ahead, and may be.
    bool AheadToDecode() const { return ahead_ && ahead_->fd >= 0 && !aheadHeld_; }

    // The picture decoded ahead for this request, when the file it names is
    // still the one that was decoded; it is used once. Under the lock.
    std::optional<gpi::Surface> TakeAhead(const wp::Request& request) {
        if (!ahead_ || !ahead_->decoded || !ahead_->inPlace || !ahead_->picture || ahead_->cx != request.cx ||
            ahead_->cy != request.cy)
            return std::nullopt;
        std::filesystem::path host;
        struct stat st {};
        if (dos::MapToHost(request.path, host) != NO_ERROR || host != ahead_->host || ::stat(host.c_str(), &st) != 0 ||
            !(StampOf(st) == ahead_->stamp))
            return std::nullopt;
        std::optional<gpi::Surface> picture = std::move(ahead_->picture);
        DropAhead();
        return picture;
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || waiting_ || (keep_ && !keepHeld_) || AheadToDecode(); });
            if (stopping_) return;
            if (keep_ && !keepHeld_ && !waiting_ && !AheadToDecode()) {
                // Nothing is waiting to be shown: the shown picture is kept.
                const std::shared_ptr<const gpi::Surface> picture = std::move(keep_);
                keep_.reset();
                const std::optional<KeptSource> source = std::move(keepSource_);
                const HWND hwnd = keepHwnd_;
                const ULONG number = keepNumber_;
                lock.unlock();
                std::string why;
                if (!KeepPicture(*picture, source, &why))
                    std::fprintf(stderr, "pm: desktop background cannot be kept for the next start: %s\n", why.c_str());
                if (!hwnd || !WinPostMsg(hwnd, kMsgBackgroundKept, MPFROMLONG(number), MPVOID)) Kept(number);
                lock.lock();
                continue;
            }
            // A replacement's content goes first unless a request for another
            // file waits: that request would not take it.
            std::filesystem::path waitingHost;
            if (waiting_ && dos::MapToHost(waiting_->path, waitingHost) != NO_ERROR) waitingHost.clear();
            if (AheadToDecode() && (!waiting_ || waitingHost == ahead_->host)) {
                // Decodes the replacement ahead, while it is copied and flushed.
                const int fd = ahead_->fd;
                const int cx = ahead_->cx, cy = ahead_->cy;
                ahead_->fd = -1;
                lock.unlock();
                std::string why;
                std::optional<gpi::Surface> picture = LoadScreenPictureFrom(fd, cx, cy, &why);
                ::close(fd);
                lock.lock();
                if (ahead_ && ahead_->fd < 0 && !ahead_->decoded) {
                    ahead_->decoded = true;
                    ahead_->picture = std::move(picture);
                }
                continue;
            }
            wp::Request request = std::move(*waiting_);
            waiting_.reset();
            std::optional<gpi::Surface> ahead = TakeAhead(request);
            // A decode ahead that still waits for the host is not needed
            // once the file is decoded for its request.
            if (!ahead && aheadHeld_ && ahead_ && ahead_->host == waitingHost) DropAhead();
            lock.unlock();
            LoadedBackground result;
            result.path = request.path;
            // The file as it is now; a picture kept from it as it is shows
            // without decoding it again.
            std::filesystem::path host;
            KeptSource source;
            if (dos::MapToHost(request.path, host) == NO_ERROR)
                source = KeptSource{host.string(), StampOf(request.path)};
            if (ahead) {
                result.picture = std::move(ahead);
            } else if ((result.picture = KeptPictureOf(source, request.cx, request.cy))) {
                result.fromKept = true;
            } else {
                result.picture = LoadScreenPicture(request.path, request.cx, request.cy, &result.error);
            }
            // What was decoded is that file only if it did not change meanwhile.
            if (result.picture && source.stamp.exists && StampOf(request.path) == source.stamp) result.source = source;
            std::string notKept;
            if (!result.picture) result.kept = KeptPicture(request.cx, request.cy, &notKept);
            std::function<void(std::string_view)> hook;
            {
                std::lock_guard hookLock(mutex_);
                hook = hook_;
            }
            if (hook) hook(request.path);
            lock.lock();
            if (request.number != newest_) continue;  // overtaken while it decoded: dropped here
            finished_ = Finished{request.number, std::move(result)};
            lock.unlock();
            WinPostMsg(request.hwnd, kMsgBackgroundReady, MPFROMLONG(request.number), MPVOID);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stopping_ = false;
    win::HandedOffWork work_;  // the driver runs no further step while it is pending
    ULONG newest_ = 0;
    std::optional<wp::Request> waiting_;
    std::shared_ptr<const gpi::Surface> keep_;  // the shown picture, to be kept
    std::optional<KeptSource> keepSource_;
    bool keepHeld_ = false;  // until the host's hand-over is done
    HWND keepHwnd_ = NULLHANDLE;
    ULONG keepNumber_ = 0;
    win::HandedOffWork keepWork_;
    std::optional<Finished> finished_;
    std::function<void(std::string_view)> hook_;
    std::filesystem::path lastHost_;  // the file of the newest request
    int lastCx_ = 0, lastCy_ = 0;
    std::optional<Ahead> ahead_;
    bool aheadStarted_ = false;  // by the stage told now
    bool aheadHeld_ = false;     // until the host's hand-over is done
    ULONG aheadNumber_ = 0;
};

// Made at the first use, after the window system's own state, so it is
// destroyed (and its thread joined) before that state goes.
Loader& TheLoader() {
    static Loader loader;
    return loader;
}

void WatchReplacements(const std::filesystem::path& target, int content, dos::ReplaceStage stage) {
    // The host desktop's picture is made ahead too; told first, so that
    // the loader can let it go first.
    HostReplacementStage(target, content, stage);
    TheLoader().Replacement(target, content, stage);
}

}  // namespace

ULONG RequestBackground(HWND hwndNotify, std::string_view os2Path, int cx, int cy) {
    return TheLoader().Request(hwndNotify, os2Path, cx, cy);
}

std::optional<LoadedBackground> TakeBackground(ULONG request) { return TheLoader().Take(request); }

void CancelBackgroundRequests() { TheLoader().Cancel(); }

void KeepBackgroundLater(HWND hwndNotify, std::shared_ptr<const gpi::Surface> picture,
                         std::optional<KeptSource> source) {
    TheLoader().Keep(hwndNotify, std::move(picture), std::move(source));
}

void BackgroundKept(ULONG number) { TheLoader().Kept(number); }

bool BackgroundPending() { return TheLoader().Pending(); }

void SetBackgroundDecodedHookForTesting(std::function<void(std::string_view os2Path)> hook) {
    TheLoader().SetHook(std::move(hook));
}

}  // namespace pm::wp
