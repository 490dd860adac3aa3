// One copy followed at a time, under a lock: the file being copied and its
// stamp when the copy began, the temporary file that got its content, the
// target's stamp once that file took its place, and the root's picture made
// from the copied file on the hand-over thread meanwhile.
#include "HostAhead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "../LockupPicture.h"
#include "HostDesktop.h"
#include "HostHandOver.h"

namespace pm::wp {

namespace {

struct Copy {
    unsigned number = 0;
    std::filesystem::path target;
    int source = -1;  // the file being copied, until the copy is in place
    FileStamp sourceStamp;
    uint64_t device = 0, inode = 0;  // the temporary file that becomes the target
    bool complete = false, inPlace = false;
    FileStamp stamp;  // the target's, once the copy is in place
    host::HostFit fit = host::HostFit::Fill;
    host::PreparedX11 prepared;
};

std::mutex g_mutex;
Copy g_copy;
unsigned g_copies = 0;
// Pictures made for copies that ended without them: freed on the hand-over
// thread, since freeing one talks to the X server and the stages come on
// the copying thread, which may handle input.
std::vector<host::PreparedX11> g_unused;

// Ends the copy followed. Under the lock.
void Forget() {
    if (g_copy.source >= 0) ::close(g_copy.source);
    if (g_copy.prepared) g_unused.push_back(std::move(g_copy.prepared));
    g_copy = Copy{};
}

// On the hand-over thread: frees the pictures no copy uses.
void FreeUnused() {
    std::vector<host::PreparedX11> unused;
    {
        std::lock_guard lock(g_mutex);
        unused.swap(g_unused);
    }
}

void Begins(const std::filesystem::path& target, int source) {
    // Only a plain bitmap copied onto the file the X root shows now.
    std::string why;
    if (!HostWasGiven(target) || ChosenHostDesktop(&why) != HostDesktop::X11) return;
    const std::optional<host::HostFit> fit = host::ChosenHostFit(&why);
    char head[2] = {};
    struct stat st {};
    if (!fit || ::pread(source, head, sizeof head, 0) != ssize_t(sizeof head) || head[0] != 'B' || head[1] != 'M' ||
        ::fstat(source, &st) != 0)
        return;
    const int kept = ::fcntl(source, F_DUPFD_CLOEXEC, 0), forJob = ::fcntl(source, F_DUPFD_CLOEXEC, 0);
    unsigned number = 0;
    {
        std::lock_guard lock(g_mutex);
        Forget();
        if (kept < 0 || forJob < 0) {
            if (kept >= 0) ::close(kept);
            if (forJob >= 0) ::close(forJob);
            return;
        }
        g_copy.number = number = ++g_copies;
        g_copy.target = target;
        g_copy.source = kept;
        g_copy.sourceStamp = StampOf(st);
        g_copy.fit = *fit;
    }
    // A hand-over that waits is never displaced by this one; this one may
    // be, unrun, and its descriptor is closed with it.
    const std::shared_ptr<const int> fd(new int(forJob), [](const int* p) {
        ::close(*p);
        delete p;
    });
    HandToHostUnlessOneWaits([fd, number, target, fit = *fit] {
        FreeUnused();
        host::HostPicture picture;
        std::string error;
        host::PreparedX11 prepared;
        if (picture.Open(*fd, target, &error) && picture.ByRows()) prepared = host::PrepareX11(picture, fit, &error);
        std::lock_guard lock(g_mutex);
        if (g_copy.number == number) std::swap(g_copy.prepared, prepared);
        return std::string();  // the hand-over that follows tells what fails
    });
}

// The content is complete: the copy stands when the file copied did not
// change meanwhile.
void Completes(const std::filesystem::path& target, int content) {
    std::lock_guard lock(g_mutex);
    if (g_copy.target != target || g_copy.source < 0) return;
    struct stat st {
    }, now{};
    if (::fstat(content, &st) == 0 && ::fstat(g_copy.source, &now) == 0 && StampOf(now) == g_copy.sourceStamp &&
        now.st_size == st.st_size) {
        g_copy.device = uint64_t(st.st_dev);
        g_copy.inode = uint64_t(st.st_ino);
        g_copy.complete = true;
        return;
    }
    Forget();
}

void InPlace(const std::filesystem::path& target) {
    std::lock_guard lock(g_mutex);
    if (g_copy.target != target) return;
    struct stat st {};
    if (g_copy.complete && !g_copy.inPlace && ::stat(target.c_str(), &st) == 0 &&
        uint64_t(st.st_dev) == g_copy.device && uint64_t(st.st_ino) == g_copy.inode) {
        g_copy.inPlace = true;
        g_copy.stamp = StampOf(st);
        return;
    }
    Forget();
}

}  // namespace

void HostReplacementStage(const std::filesystem::path& target, int content, dos::ReplaceStage stage) {
    switch (stage) {
    case dos::ReplaceStage::CopyBegins: Begins(target, content); return;
    case dos::ReplaceStage::ContentComplete: Completes(target, content); return;
    case dos::ReplaceStage::InPlace: InPlace(target); return;
    case dos::ReplaceStage::Abandoned: {
        std::lock_guard lock(g_mutex);
        if (g_copy.target == target) Forget();
        return;
    }
    }
}

host::PreparedX11 TakePreparedRoot(const std::filesystem::path& target, host::HostFit fit) {
    FreeUnused();
    host::PreparedX11 prepared;
    {
        std::lock_guard lock(g_mutex);
        struct stat st {};
        if (g_copy.target == target && g_copy.inPlace && g_copy.prepared && g_copy.fit == fit &&
            ::stat(target.c_str(), &st) == 0 && StampOf(st) == g_copy.stamp)
            prepared = std::move(g_copy.prepared);
        Forget();
    }
    FreeUnused();  // what this hand-over does not show
    return prepared;
}

}  // namespace pm::wp
