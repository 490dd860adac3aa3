// Directory search: DosFindFirst, DosFindNext, DosFindClose.
//
// A search takes a snapshot of the matching names when it starts, sorted by
// name, and hands them out in order. Names are handed out in their OS/2
// form, in the code page (see PathMap.h); names that OS/2 cannot write are
// not listed. "." and ".." are not listed.
//
// The snapshot is made with the directory open: every entry is looked up by
// its name in that directory (statx, the xattr read relative to it) rather
// than by its full path, and only for names that pass the pattern and the
// checks the name and the directory entry's type can decide. A snapshot keeps
// the names in one block and, beside each, only what FILEFINDBUF3 reports.
//
// Most directories hold no attribute xattr at all; a search that read the
// xattr of every entry of a directory and found nothing but plain files
// keeps a note of the time it began (FolderNotes.h), and later searches
// skip the xattr of every entry that has not changed since.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bsedos.h"
#include "Attributes.h"
#include "dos/Busy.h"
#include "dos/CodePage.h"
#include "ErrorTable.h"
#include "FileTime.h"
#include "FolderNotes.h"
#include "dos/HandleTable.h"
#include "dos/PathMap.h"
#include "dos/Processors.h"

namespace {

using pm::dos::CoarseNow;
using pm::dos::KeepsNotes;
using pm::dos::NoteTime;
using pm::dos::ReadFolderNote;
using pm::dos::RemoveFolderNote;
using pm::dos::WriteFolderNote;

namespace fs = std::filesystem;

struct FoundFile {
    size_t nameAt;  // where the name starts in its batch's names
    int64_t mtime;
    int64_t atime;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attributes;
    UCHAR cchName;
    bool translated;  // the host's name differs from the OS/2 form
    UCHAR type;       // the directory entry's type (DT_REG, DT_DIR, ...)
};

// Entries that the name or the type kept out of the search, whose xattrs
// are looked at only when a note is to be written: host names, each closed
// by a NUL.
struct Unlisted {
    std::string names;
    std::vector<size_t> at;
};

// A run of entries as the directory gives them, looked up as one piece of
// work by whichever thread takes it.
struct Batch {
    std::string names;  // OS/2 names, each closed by a NUL
    std::vector<FoundFile> files;
    Unlisted unlisted;
};

constexpr size_t kBatch = 1024;

// An entry's place: its batch and its place in the batch.
constexpr unsigned kPlaceBits = 11;
static_assert(kBatch < (size_t{1} << kPlaceBits));
uint32_t Place(size_t batch, size_t i) { return static_cast<uint32_t>(batch << kPlaceBits | i); }

struct Search {
    std::vector<std::unique_ptr<Batch>> batches;  // the entries found, as the directory gave them
    std::vector<uint32_t> order;                  // the listed entries' places, in the order of their names
    size_t next = 0;                              // in order

    const Batch& BatchOf(uint32_t place) const { return *batches[place >> kPlaceBits]; }
    const FoundFile& At(uint32_t place) const {
        return BatchOf(place).files[place & ((uint32_t{1} << kPlaceBits) - 1)];
    }
    const char* NameOf(uint32_t place) const { return BatchOf(place).names.data() + At(place).nameAt; }
    pm::dos::FileTimeConverter times;
};

std::mutex g_mutex;
pm::dos::HandleTable<Search> g_searches;
HDIR g_systemHandle = NULLHANDLE;  // the search behind HDIR_SYSTEM

char Upper(char c) { return static_cast<char>(pm::dos::CodePageUpper(static_cast<unsigned char>(c))); }

bool OnlyWildcards(std::string_view p) {
    return std::all_of(p.begin(), p.end(), [](char c) { return c == '*' || c == '?'; });
}

}  // namespace

namespace pm::dos {

// OS/2's wildcard rules, without regard to case: '*' is any run of
// characters, '?' any one character or none at the end of a name or before
// a dot; a pattern's ".*" or ".?" also matches the end of a name without a
// dot, so "*.*" matches every name.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) return name.empty();
    const char p = pattern[0];
    if (p == '*') {
        const std::string_view rest = pattern.substr(1);
        if (rest.empty()) return true;
        // Before a plain character the run can end only where that character
        // is (or at the name's end, for the ".*" rule).
        const char c = rest[0] == '*' || rest[0] == '?' ? '\0' : rest[0];
        const char upperC = Upper(c);
        for (size_t skip = 0; skip <= name.size(); ++skip) {
            if (c && skip < name.size() && name[skip] != c && Upper(name[skip]) != upperC) continue;
            if (MatchesPattern(name.substr(skip), rest)) return true;
        }
        return false;
    }
    if (name.empty()) return p == '.' ? OnlyWildcards(pattern.substr(1)) : OnlyWildcards(pattern);
    if (p == '?') {
        if (MatchesPattern(name.substr(1), pattern.substr(1))) return true;
        return name[0] == '.' && MatchesPattern(name, pattern.substr(1));
    }
    return (p == name[0] || Upper(p) == Upper(name[0])) && MatchesPattern(name.substr(1), pattern.substr(1));
}

}  // namespace pm::dos

namespace {

// True when the attributes keep an entry out of a search with this mask.
// Hidden, system and directory entries are listed only when asked for;
// read-only and archived files always are; must-have bits sit in the high
// byte. `known` holds the bits the entry surely has and `decided` the bits
// whose value is known, set or not: while the xattr is unread, only the
// host's own facts (read-only, directory, a dot name) are.
bool RuledOut(ULONG known, ULONG decided, ULONG mask) {
    const ULONG mayHave = (mask & 0xFF) | FILE_READONLY | FILE_ARCHIVED;
    const ULONG mustHave = (mask >> 8) & 0xFF;
    if (known & ~mayHave & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) return true;
    return (mustHave & decided & ~known) != 0;
}

// The OS/2 form of a host name that a search may list.
bool ListableName(std::string_view hostName, std::string* os2Name) {
    if (hostName == "." || hostName == "..") return false;
    return pm::dos::HostNameToOs2(hostName, os2Name) && os2Name->size() < CCHMAXPATHCOMP;
}

ULONG Clamp(uint64_t n) { return static_cast<ULONG>(std::min<uint64_t>(n, 0xFFFFFFFFull)); }

// Names compare as their bytes do, unsigned; a shorter name's key is padded
// with zeros, so it never orders after a longer name it begins.
uint64_t SortKey(std::string_view name) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return key;
}

// Sorts pairs of a key and a place by key, then by the names the places
// name where keys are equal: the keys byte by byte from the last (a radix
// sort, which keeps the order of equal keys), skipping bytes every key
// shares, then each run of equal keys by its names.
template <typename NameOf>
void SortByName(std::vector<std::pair<uint64_t, uint32_t>>& order, const NameOf& nameOf) {
    const auto byName = [&](const auto& a, const auto& b) { return nameOf(a.second) < nameOf(b.second); };
    if (order.size() < 256) {
        std::sort(order.begin(), order.end(),
                  [&](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : byName(a, b); });
        return;
    }
    std::vector<std::array<uint32_t, 256>> counts(8);
    for (const auto& e : order)
        for (size_t d = 0; d < 8; ++d) ++counts[d][(e.first >> (8 * d)) & 0xFF];
    std::vector<std::pair<uint64_t, uint32_t>> other(order.size());
    for (size_t d = 0; d < 8; ++d) {
        std::array<uint32_t, 256>& at = counts[d];
        if (std::find(at.begin(), at.end(), uint32_t(order.size())) != at.end()) continue;  // one byte for all
        uint32_t next = 0;
        for (uint32_t& n : at) next += std::exchange(n, next);
        for (const auto& e : order) other[at[(e.first >> (8 * d)) & 0xFF]++] = e;
        order.swap(other);
    }
    for (auto run = order.begin(); run != order.end();) {
        auto end = std::find_if(run, order.end(), [&](const auto& e) { return e.first != run->first; });
        if (end - run > 1) std::sort(run, end, byName);
        run = end;
    }
}

constexpr ULONG kDropped = ~ULONG{0};  // an entry that turned out not to be listed

// What one search knows and learns of its directory's note.
struct Plain {
    bool noted = false;  // the note holds: its time is `before`
    NoteTime before;
    std::atomic<size_t> read{0};       // xattrs read although the note holds
    std::atomic<bool> unplain{false};  // an entry the note would cover is not plain
};

bool NoteCovers(UCHAR type) { return type == DT_REG || type == DT_DIR; }

// Looks up one entry that passed the name checks: its stat and, unless the
// stat already keeps it out or the directory's note vouches for it, its
// xattr. Marks it kDropped when it is not listed. Without a note, whatever
// keeps an entry out, its xattr is still looked at for the note to come.
void Examine(int dirFd, const fs::path& dir, ULONG mask, Plain& plain, std::string_view os2Name, FoundFile& f) {
    const std::string hostName = f.translated ? pm::dos::Os2NameToHost(os2Name) : std::string();
    const char* name = f.translated ? hostName.c_str() : os2Name.data();
    constexpr unsigned kWanted =
        STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_CTIME;
    f.attributes = kDropped;
    struct statx stx {};
    if (::statx(dirFd, name, AT_STATX_SYNC_AS_STAT, kWanted, &stx) != 0) return;  // a dangling link lists nothing
    const mode_t mode = stx.stx_mode;
    const bool covered = NoteCovers(f.type);
    if (RuledOut(pm::dos::HostAttributes(name, mode), FILE_READONLY | FILE_DIRECTORY, mask)) {
        if (!plain.noted && covered && pm::dos::HasAttributeXattrAt(dirFd, dir, name))
            plain.unplain.store(true, std::memory_order_relaxed);
        return;
    }
    ULONG attr;
    if (plain.noted && covered && NoteTime{stx.stx_ctime.tv_sec, stx.stx_ctime.tv_nsec} < plain.before) {
        attr = pm::dos::PlainAttributes(name, mode);
    } else {
        attr = pm::dos::FileAttributesAt(dirFd, dir, name, mode);
        if (plain.noted)
            plain.read.fetch_add(1, std::memory_order_relaxed);
        else if (covered && attr != pm::dos::PlainAttributes(name, mode))
            plain.unplain.store(true, std::memory_order_relaxed);
    }
    if (RuledOut(attr, ~ULONG{0}, mask)) return;
    f.mtime = stx.stx_mtime.tv_sec;
    f.atime = stx.stx_atime.tv_sec;
    f.cbFile = Clamp(stx.stx_size);
    f.cbFileAlloc = Clamp(stx.stx_blocks * 512);
    f.attributes = attr;
}

// The lookups of a search's entries. They are independent system calls that
// spend their time in the kernel, so they are shared out among a few
// threads, which take batches while the directory is still being read; the
// thread reading it works too once it has read and sorted the names, so a
// thread that cannot be started only slows the search down.
class Lookups {
public:
    Lookups(int dirFd, const fs::path& dir, ULONG mask, Plain& plain)
        : dirFd_(dirFd), dir_(dir), mask_(mask), plain_(plain) {}
    ~Lookups() { Finish(); }

    // Hands a batch over; a full one may bring one more helper thread.
    void Add(std::unique_ptr<Batch> batch) {
        constexpr size_t kMaxHelpers = 7;
        const size_t most = std::min<size_t>(pm::dos::UsableProcessors(), kMaxHelpers + 1) - 1;
        {
            std::lock_guard lock(mutex_);
            batches_.push_back(std::move(batch));
        }
        ready_.notify_one();
        if (batches_.back()->files.size() + batches_.back()->unlisted.at.size() >= kBatch && threads_.size() < most &&
            !startFailed_) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                startFailed_ = true;
            }
        }
    }

    // No more batches: works on what is left with the helpers and waits for them.
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
            finished_ = true;
        }
        ready_.notify_all();
        Work();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    // Every batch, in the order the directory gave them; only the names
    // may be read before Finish.
    const std::vector<std::unique_ptr<Batch>>& Batches() const { return batches_; }

    // After Finish: the batch at i, given up by the lookups.
    std::unique_ptr<Batch> Take(size_t i) { return std::move(batches_[i]); }

private:
    void Work() {
        // Each thread looks names up through a descriptor of its own for the
        // directory: threads sharing one (the reading thread among them)
        // would all count their uses on it.
        const int own = ::openat(dirFd_, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int dirFd = own >= 0 ? own : dirFd_;
        for (;;) {
            Batch* batch = nullptr;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return taken_ < batches_.size() || finished_; });
                if (taken_ == batches_.size()) break;
                batch = batches_[taken_++].get();
            }
            for (FoundFile& f : batch->files)
                Examine(dirFd, dir_, mask_, plain_, {batch->names.data() + f.nameAt, f.cchName}, f);
            for (size_t at : batch->unlisted.at)
                if (pm::dos::HasAttributeXattrAt(dirFd, dir_, batch->unlisted.names.data() + at))
                    plain_.unplain.store(true, std::memory_order_relaxed);
        }
        if (own >= 0) ::close(own);
    }

    const int dirFd_;
    const fs::path& dir_;
    const ULONG mask_;
    Plain& plain_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::unique_ptr<Batch>> batches_;  // grows under mutex_; read by its owner's thread freely
    size_t taken_ = 0;
    bool finished_ = false;
    bool startFailed_ = false;
    std::vector<std::thread> threads_;
};

// Reads the matching entries of the directory at host path dir into search.
// ERROR_PATH_NOT_FOUND when dir is no directory; a directory that cannot be
// read lists nothing.
APIRET Snapshot(const fs::path& dir, std::string_view pattern, ULONG mask, Search& search) {
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        struct stat dst {};
        return ::stat(dir.c_str(), &dst) == 0 && S_ISDIR(dst.st_mode) ? NO_ERROR : ERROR_PATH_NOT_FOUND;
    }
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return NO_ERROR;
    }
    // The note is read before the names, and a new one takes the time from
    // before them.
    Plain plain;
    const bool notes = KeepsNotes(dirFd);
    const NoteTime began = CoarseNow();
    if (notes) {
        if (std::optional<NoteTime> note = ReadFolderNote(dirFd, dir)) {
            plain.noted = true;
            plain.before = *note;
        }
    }
    // First the names: those OS/2 can write, that match, and that the name and
    // the entry's type do not already keep out (the type tells a directory
    // apart unless the entry is a link or of unknown type). Each full batch
    // is looked up while the next is read.
    std::string name;
    size_t cListed = 0;
    size_t cEntries = 0;
    {
        Lookups lookups(dirFd, dir, mask, plain);
        auto batch = std::make_unique<Batch>();
        while (const dirent* e = ::readdir(d)) {
            ++cEntries;
            const std::string_view hostName(e->d_name);
            if (!ListableName(hostName, &name)) continue;
            const ULONG typeDecided = e->d_type != DT_UNKNOWN && e->d_type != DT_LNK ? FILE_DIRECTORY : 0;
            const ULONG known = (name[0] == '.' ? FILE_HIDDEN : 0) | (e->d_type == DT_DIR ? FILE_DIRECTORY : 0);
            if (!pm::dos::MatchesPattern(name, pattern) || RuledOut(known, typeDecided, mask)) {
                if (notes && !plain.noted && NoteCovers(e->d_type)) {
                    batch->unlisted.at.push_back(batch->unlisted.names.size());
                    batch->unlisted.names.append(hostName);
                    batch->unlisted.names.push_back('\0');
                }
            } else {
                batch->files.push_back(
                    {batch->names.size(), 0, 0, 0, 0, 0, static_cast<UCHAR>(name.size()), name != hostName, e->d_type});
                batch->names.append(name);
                batch->names.push_back('\0');
            }
            if (batch->files.size() + batch->unlisted.at.size() >= kBatch) {
                cListed += batch->files.size();
                lookups.Add(std::move(batch));
                batch = std::make_unique<Batch>();
            }
        }
        cListed += batch->files.size();
        lookups.Add(std::move(batch));

        // The order of the names while the lookups run: it needs only the
        // names, which the lookups leave alone. Each entry is sorted as its
        // key (the name's first eight bytes) and its place, so most
        // comparisons touch no name at all.
        const auto& batches = lookups.Batches();
        std::vector<std::pair<uint64_t, uint32_t>> order;
        order.reserve(cListed);
        for (size_t b = 0; b < batches.size(); ++b)
            for (size_t i = 0; i < batches[b]->files.size(); ++i) {
                const FoundFile& f = batches[b]->files[i];
                order.push_back({SortKey({batches[b]->names.data() + f.nameAt, f.cchName}), Place(b, i)});
            }
        auto nameOf = [&](uint32_t place) {
            const Batch& b = *batches[place >> kPlaceBits];
            const FoundFile& f = b.files[place & ((uint32_t{1} << kPlaceBits) - 1)];
            return std::string_view(b.names.data() + f.nameAt, f.cchName);
        };
        SortByName(order, nameOf);
        lookups.Finish();

        // The entries stay where they were read; the search keeps the
        // listed ones' places in the order of their names.
        for (size_t b = 0; b < batches.size(); ++b) {
            search.batches.push_back(lookups.Take(b));
            search.batches.back()->unlisted = Unlisted();
        }
        search.order.reserve(cListed);
        for (const auto& [key, place] : order)
            if (search.At(place).attributes != kDropped) search.order.push_back(place);
    }
    // Small folders are searched fast enough without: no note for them, so
    // that the notes are few (and none is left of every short-lived folder).
    if (notes && !plain.noted && !plain.unplain.load() && cEntries >= pm::dos::NotedFolderMinimum()) {
        WriteFolderNote(dirFd, dir, began);
    } else if (plain.noted && plain.read.load() > 16 + cListed / 8) {
        // Much has changed since the note: the next search reads every xattr
        // and leaves a newer one.
        RemoveFolderNote(dirFd, dir);
    }
    ::closedir(d);
    return NO_ERROR;
}

constexpr size_t kEntryHead = offsetof(FILEFINDBUF3, achName);

// Fills as many entries as are asked for and fit.
APIRET Fill(Search& search, PVOID buf, ULONG cbBuf, PULONG pcFileNames) {
    const ULONG wanted = *pcFileNames;
    *pcFileNames = 0;
    if (search.next >= search.order.size()) return ERROR_NO_MORE_FILES;
    auto* out = static_cast<uint8_t*>(buf);
    size_t used = 0;
    FILEFINDBUF3* previous = nullptr;
    ULONG count = 0;
    while (count < wanted && search.next < search.order.size()) {
        const FoundFile& f = search.At(search.order[search.next]);
        // The entries lie in the directory's order, not the names': the
        // ones a few calls ahead are fetched into the cache meanwhile.
        constexpr size_t kAhead = 8;
        if (search.next + kAhead < search.order.size()) {
            const uint32_t later = search.order[search.next + kAhead];
            __builtin_prefetch(&search.At(later));
            __builtin_prefetch(search.NameOf(later));
        }
        if (search.next + 2 * kAhead < search.order.size())
            __builtin_prefetch(&search.At(search.order[search.next + 2 * kAhead]));
        const size_t size = kEntryHead + f.cchName + 1;
        const size_t at = (used + 3) & ~size_t{3};
        if (at + size > cbBuf) break;
        FILEFINDBUF3 entry;  // only the head and the name are written out
        std::memset(&entry, 0, kEntryHead);
        // The host keeps no creation time; the last write stands in for it.
        search.times.Convert(static_cast<time_t>(f.mtime), entry.fdateLastWrite, entry.ftimeLastWrite);
        entry.fdateCreation = entry.fdateLastWrite;
        entry.ftimeCreation = entry.ftimeLastWrite;
        search.times.Convert(static_cast<time_t>(f.atime), entry.fdateLastAccess, entry.ftimeLastAccess);
        entry.cbFile = f.cbFile;
        entry.cbFileAlloc = f.cbFileAlloc;
        entry.attrFile = f.attributes;
        entry.cchName = f.cchName;
        std::memcpy(entry.achName, search.NameOf(search.order[search.next]), size_t{f.cchName} + 1);
        std::memcpy(out + at, &entry, size);
        if (previous) {
            const ULONG offset = static_cast<ULONG>(at - (reinterpret_cast<uint8_t*>(previous) - out));
            std::memcpy(&previous->oNextEntryOffset, &offset, sizeof offset);
        }
        previous = reinterpret_cast<FILEFINDBUF3*>(out + at);
        used = at + size;
        ++count;
        ++search.next;
    }
    if (count == 0) return ERROR_BUFFER_OVERFLOW;
    *pcFileNames = count;
    return NO_ERROR;
}

}  // namespace

PMAPI APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                                   PULONG pcFileNames, ULONG ulInfoLevel) {
    if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    const ULONG wanted = *pcFileNames;
    *pcFileNames = 0;  // nothing found until the search says otherwise
    fs::path dir;
    std::string pattern;
    if (APIRET rc = pm::dos::MapSearchToHost(pszFileSpec, dir, pattern)) return rc;
    Search search;
    if (APIRET rc = Snapshot(dir, pattern, flAttribute, search)) return rc;

    std::lock_guard lock(g_mutex);
    HDIR h = *phdir;
    if (h == HDIR_CREATE) {
        h = g_searches.Add(std::move(search));
        if (!h) return ERROR_NO_MORE_SEARCH_HANDLES;
    } else {
        if (h == HDIR_SYSTEM) {
            if (!g_searches.Get(g_systemHandle)) g_systemHandle = g_searches.Add(Search{});
            h = g_systemHandle;
        }
        Search* existing = g_searches.Get(h);
        if (!existing) return ERROR_INVALID_HANDLE;
        *existing = std::move(search);
        if (*phdir == HDIR_SYSTEM) h = HDIR_SYSTEM;
    }
    Search* s = g_searches.Get(h == HDIR_SYSTEM ? g_systemHandle : h);
    *pcFileNames = wanted;
    const APIRET rc = Fill(*s, pfindbuf, cbBuf, pcFileNames);
    if (rc != NO_ERROR && *phdir == HDIR_CREATE) {
        g_searches.Remove(h);  // a search that found nothing leaves no handle behind
        return rc;
    }
    *phdir = h;
    return rc;
}

PMAPI APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
    if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
    // A caller that lists a large folder one name at a time keeps its thread
    // busy for long.
    pm::dos::WhileBusy();
    std::lock_guard lock(g_mutex);
    Search* s = g_searches.Get(hDir == HDIR_SYSTEM ? g_systemHandle : hDir);
    if (!s) return ERROR_INVALID_HANDLE;
    return Fill(*s, pfindbuf, cbfindbuf, pcFilenames);
}

PMAPI APIRET APIENTRY DosFindClose(HDIR hDir) {
    std::lock_guard lock(g_mutex);
    if (hDir == HDIR_SYSTEM) hDir = g_systemHandle;
    return g_searches.Remove(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
