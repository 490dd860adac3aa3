#include "FolderNotes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

#include "dos/Settings.h"

namespace pm::dos {
namespace {

namespace fs = std::filesystem;

// Who a folder is: its device, inode and birth time.
struct Identity {
    uint32_t devMajor = 0, devMinor = 0;
    uint64_t ino = 0;
    NoteTime born;
};

std::optional<Identity> IdentityOf(int dirFd) {
    struct statx stx {};
    if (::statx(dirFd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &stx) != 0) return std::nullopt;
    // Without a birth time an inode number could be another folder's now.
    if (!(stx.stx_mask & STATX_BTIME) || !(stx.stx_mask & STATX_INO)) return std::nullopt;
    return Identity{stx.stx_dev_major, stx.stx_dev_minor, stx.stx_ino, {stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec}};
}

std::mutex g_bootMutex;
std::string g_bootId;  // read once; tests set another

// The id of this boot of the host: a note made in another boot is not
// trusted, since the clock may have been anywhere then. Empty when the host
// does not tell it: no notes are kept.
std::string BootId() {
    std::lock_guard lock(g_bootMutex);
    if (g_bootId.empty()) {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string id;
        if (std::getline(in, id) && id.find_first_of(" \n") == std::string::npos) g_bootId = id;
    }
    return g_bootId;
}

// The note's first line: the folder's identity, the boot and the note's
// time; its second: the folder's host path.
std::string HeadLine(const Identity& id, const std::string& boot, NoteTime t) {
    char buf[224];
    std::snprintf(buf, sizeof buf, "%" PRIu32 ":%" PRIu32 " %" PRIu64 " %lld.%09ld %s %lld.%09ld", id.devMajor,
                  id.devMinor, id.ino, static_cast<long long>(id.born.sec), static_cast<long>(id.born.nsec),
                  boot.c_str(), static_cast<long long>(t.sec), static_cast<long>(t.nsec));
    return buf;
}

// FNV-1a of the path: one file per folder, found without a listing.
uint64_t Hash(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::atomic<size_t> g_minimum{1000};

// Past this many notes, those of folders that are gone go.
constexpr size_t kNotesKept = 256;

void PruneNotes(const fs::path& folder) {
    std::error_code ec;
    size_t count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++count;
    if (count <= kNotesKept) return;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream in(it->path(), std::ios::binary);
        std::string head, path;
        if (!std::getline(in, head) || !std::getline(in, path) || !fs::is_directory(path)) {
            in.close();
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace

NoteTime CoarseNow() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return {ts.tv_sec, ts.tv_nsec};
}

bool KeepsNotes(int dirFd) {
    struct statfs sfs {};
    if (::fstatfs(dirFd, &sfs) != 0) return false;
    switch (static_cast<unsigned long>(sfs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
        return true;
    default: return false;
    }
}

size_t NotedFolderMinimum() { return g_minimum.load(); }
void SetNotedFolderMinimumForTesting(size_t entries) { g_minimum = entries; }

fs::path FolderNoteFile(const fs::path& dir) {
    char name[32];
    std::snprintf(name, sizeof name, "%016" PRIx64, Hash(dir.lexically_normal().string()));
    return PrefixDir() / "cache" / "folder-notes" / name;
}

std::optional<NoteTime> ReadFolderNote(int dirFd, const fs::path& dir) {
    const std::optional<Identity> id = IdentityOf(dirFd);
    const std::string boot = BootId();
    if (!id || boot.empty()) return std::nullopt;
    std::ifstream in(FolderNoteFile(dir), std::ios::binary);
    std::string head, path;
    if (!std::getline(in, head) || !std::getline(in, path) || path != dir.lexically_normal().string())
        return std::nullopt;
    long long sec = 0;
    long nsec = 0;
    const std::string mine = HeadLine(*id, boot, NoteTime{});
    // The identity is all of the line but the note's time at its end.
    const size_t cut = mine.rfind(' ');
    if (head.size() <= cut || head.compare(0, cut + 1, mine, 0, cut + 1) != 0) return std::nullopt;
    if (std::sscanf(head.c_str() + cut + 1, "%lld.%ld", &sec, &nsec) != 2 || nsec < 0 || nsec >= 1000000000)
        return std::nullopt;
    const NoteTime note{sec, nsec};
    if (CoarseNow() < note) {
        // Written while the clock was ahead (it has been set back since):
        // once the clock passed it again the note would speak for entries
        // changed in between, so it goes now.
        in.close();
        RemoveFolderNote(dirFd, dir);
        return std::nullopt;
    }
    return note;
}

void WriteFolderNote(int dirFd, const fs::path& dir, NoteTime t) {
    const std::optional<Identity> id = IdentityOf(dirFd);
    const std::string boot = BootId();
    if (!id || boot.empty() || !fs::is_directory(PrefixDir())) return;
    const fs::path file = FolderNoteFile(dir);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    PruneNotes(file.parent_path());
    // Beside it, then renamed over: a reader sees the old note or the new.
    const fs::path temp = file.string() + "." + std::to_string(::getpid()) + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << HeadLine(*id, boot, t) << '\n' << dir.lexically_normal().string() << '\n';
        if (!out.flush()) {
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
}

void SetBootIdForTesting(const std::string& id) {
    std::lock_guard lock(g_bootMutex);
    g_bootId = id;
}

void RemoveFolderNote(int, const fs::path& dir) {
    std::error_code ec;
    fs::remove(FolderNoteFile(dir), ec);
}

}  // namespace pm::dos
