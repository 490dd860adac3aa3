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
// The names are all read and sorted before DosFindFirst returns; the lookups
// may still be running then, in the order the names are handed out, and an
// entry is handed out once it is looked up.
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

// An entry as a find buffer reports it, its times already in OS/2's form.
struct FoundFile {
    uint32_t nameAt;  // where the name starts in its batch's names
    FDATE dateWritten;
    FTIME timeWritten;
    FDATE dateAccessed;
    FTIME timeAccessed;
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
    std::atomic<bool> looked{false};  // its files are looked up, as a whole batch
};

constexpr size_t kBatch = 1024;

// An entry's place: its batch and its place in the batch.
constexpr unsigned kPlaceBits = 11;
static_assert(kBatch < (size_t{1} << kPlaceBits));
uint32_t Place(size_t batch, size_t i) { return static_cast<uint32_t>(batch << kPlaceBits | i); }

// ASCII letters without the table: every name of a search is matched.
char Upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) return u >= 'a' && u <= 'z' ? static_cast<char>(u - 'a' + 'A') : c;
    return static_cast<char>(pm::dos::CodePageUpper(u));
}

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
// What a thread making lookups keeps: its descriptor for the directory and
// its own converter of file times.
struct Looker {
    int dirFd;
    pm::dos::FileTimeConverter times;
};

void Examine(Looker& looker, const fs::path& dir, ULONG mask, Plain& plain, std::string_view os2Name, FoundFile& f) {
    const int dirFd = looker.dirFd;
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
    looker.times.Convert(static_cast<time_t>(stx.stx_mtime.tv_sec), f.dateWritten, f.timeWritten);
    looker.times.Convert(static_cast<time_t>(stx.stx_atime.tv_sec), f.dateAccessed, f.timeAccessed);
    f.cbFile = Clamp(stx.stx_size);
    f.cbFileAlloc = Clamp(stx.stx_blocks * 512);
    f.attributes = attr;
}

// A search's entries and their lookups. The lookups are independent system
// calls that spend their time in the kernel, so they are shared among a few
// helper threads. While the directory is read, the helpers take whole
// batches as they fill; once every name is read and sorted, what is left is
// looked up in runs of the sorted order, so the first names can be handed
// out while the helpers still look up later ones. The thread handing names
// out looks up itself whatever run no helper has begun, so a helper that
// cannot be started only slows the search down, and without helpers (one
// processor, a small folder) that thread makes every lookup.
class Listing {
public:
    // Takes dirFd, the open directory, which stays open until the last
    // lookup; `note` is the directory's note, if it has one.
    Listing(int dirFd, fs::path dir, ULONG mask, bool notes, std::optional<NoteTime> note, NoteTime began)
        : dirFd_(dirFd), dir_(std::move(dir)), mask_(mask), notes_(notes), began_(began) {
        constexpr unsigned kMaxHelpers = 7;
        helpers_ = std::min(pm::dos::UsableProcessors(), kMaxHelpers + 1) - 1;
        if (note) {
            plain_.noted = true;
            plain_.before = *note;
        }
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    // Makes the lookups nobody has made (the note needs them all), waits for
    // the helpers and closes the directory.
    ~Listing() {
        if (!sorted_) {
            abandoned_ = true;  // the reading failed: what it left says nothing of the folder
            Sorted({}, 0);
        }
        while (RunNext(own_)) {}
        for (std::thread& t : threads_) t.join();
        ::close(dirFd_);
    }

    bool NoteHolds() const { return plain_.noted; }

    // While reading: hands a batch over; a full one may bring one more
    // helper thread.
    void Add(std::unique_ptr<Batch> batch) {
        const bool full = batch->files.size() + batch->unlisted.at.size() >= kBatch;
        pending_.fetch_add(1);
        {
            std::lock_guard lock(mutex_);
            batches_.push_back(std::move(batch));
        }
        ready_.notify_one();
        if (full && threads_.size() < helpers_ && !startFailed_) {
            try {
                threads_.emplace_back([this] { Help(); });
            } catch (const std::system_error&) {
                startFailed_ = true;
            }
        }
    }

    // Every batch, in the order the directory gave them; while reading, only
    // the names may be read.
    const std::vector<std::unique_ptr<Batch>>& Batches() const { return batches_; }

    // The directory is read: `order` holds the places of its entries in the
    // order of their names; cEntries counts every entry read.
    void Sorted(std::vector<uint32_t> order, size_t cEntries) {
        order_ = std::move(order);
        writeNote_ = notes_ && !plain_.noted && cEntries >= pm::dos::NotedFolderMinimum();
        size_t untaken;
        {
            std::lock_guard lock(mutex_);
            sorted_ = true;
            if (threads_.empty()) {
                // Alone, nothing is gained by looking up in the order of the
                // names: the batches are looked up whole, in the directory's
                // order, which is quicker for the kernel.
                for (; taken_ < batches_.size(); ++taken_) {
                    Batch& batch = *batches_[taken_];
                    for (FoundFile& f : batch.files) LookUp(own_, batch, f);
                    LookUpUnlisted(own_, batch);
                    batch.looked.store(true, std::memory_order_relaxed);
                    pending_.fetch_sub(1);
                }
            }
            untaken = batches_.size() - taken_;
            runs_ = untaken ? (order_.size() + kRun - 1) / kRun : 0;
            runDone_ = std::vector<std::atomic<bool>>(runs_);
            for (size_t b = taken_; b < batches_.size(); ++b)
                if (!batches_[b]->unlisted.at.empty()) unlistedOf_.push_back(b);
            units_ = runs_ + unlistedOf_.size();
        }
        ready_.notify_all();
        // The batches nobody took are looked up as runs now; the one count
        // held since the start keeps the work from seeming done before.
        pending_.fetch_add(units_);
        pending_.fetch_sub(untaken);
        Done();
    }

    size_t Count() const { return order_.size(); }

    // The entry at i in the order of names, once it is looked up.
    const FoundFile& Ready(size_t i) {
        const uint32_t place = order_[i];
        const size_t b = place >> kPlaceBits;
        const std::atomic<bool>& done = b < taken_ ? batches_[b]->looked : runDone_[i / kRun];
        while (!done.load(std::memory_order_acquire))
            if (!RunNext(own_)) done.wait(false, std::memory_order_acquire);
        return At(place);
    }

    // The entry at i, looked up or not (to be fetched into the cache).
    const FoundFile& Peek(size_t i) const { return At(order_[i]); }
    const char* NameAt(size_t i) const {
        const uint32_t place = order_[i];
        return batches_[place >> kPlaceBits]->names.data() + At(place).nameAt;
    }

private:
    // Entries of the sorted order looked up as one piece of work: short, so
    // that the last pieces leave no thread waiting long for another.
    static constexpr size_t kRun = 64;

    const FoundFile& At(uint32_t place) const {
        return batches_[place >> kPlaceBits]->files[place & ((uint32_t{1} << kPlaceBits) - 1)];
    }

    void LookUp(Looker& looker, Batch& batch, FoundFile& f) {
        Examine(looker, dir_, mask_, plain_, {batch.names.data() + f.nameAt, f.cchName}, f);
    }

    void LookUpUnlisted(Looker& looker, const Batch& batch) {
        for (size_t at : batch.unlisted.at)
            if (pm::dos::HasAttributeXattrAt(looker.dirFd, dir_, batch.unlisted.names.data() + at))
                plain_.unplain.store(true, std::memory_order_relaxed);
    }

    // A helper thread: whole batches while the directory is read, then runs.
    void Help() {
        // Each thread looks names up through a descriptor of its own for the
        // directory: threads sharing one (the reading thread among them)
        // would all count their uses on it.
        const int own = ::openat(dirFd_, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        Looker looker{own >= 0 ? own : dirFd_, {}};
        for (;;) {
            Batch* batch = nullptr;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return taken_ < batches_.size() || sorted_; });
                if (sorted_) break;
                batch = batches_[taken_++].get();
            }
            for (FoundFile& f : batch->files) LookUp(looker, *batch, f);
            LookUpUnlisted(looker, *batch);
            batch->looked.store(true, std::memory_order_release);
            batch->looked.notify_all();
            Done();
        }
        while (RunNext(looker)) {}
        if (own >= 0) ::close(own);
    }

    // Once sorted: makes the next piece of work nobody has begun; false when
    // none is left.
    bool RunNext(Looker& looker) {
        const size_t u = nextUnit_.fetch_add(1, std::memory_order_relaxed);
        if (u >= units_) return false;
        if (u < runs_) {
            const size_t end = std::min(order_.size(), (u + 1) * kRun);
            for (size_t i = u * kRun; i < end; ++i) {
                // The entries lie in the directory's order: the ones a few
                // lookups ahead are fetched into the cache meanwhile, each
                // before its name (which it locates).
                constexpr size_t kAhead = 2;
                if (i + 2 * kAhead < end) __builtin_prefetch(&Peek(i + 2 * kAhead));
                if (i + kAhead < end) __builtin_prefetch(NameAt(i + kAhead));
                const uint32_t place = order_[i];
                Batch& batch = *batches_[place >> kPlaceBits];
                if ((place >> kPlaceBits) >= taken_)
                    LookUp(looker, batch, batch.files[place & ((uint32_t{1} << kPlaceBits) - 1)]);
            }
            runDone_[u].store(true, std::memory_order_release);
            runDone_[u].notify_all();
        } else {
            LookUpUnlisted(looker, *batches_[unlistedOf_[u - runs_]]);
        }
        Done();
        return true;
    }

    // One piece of work is done; after the last, the directory's note is
    // written or dropped.
    void Done() {
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) != 1 || abandoned_) return;
        if (writeNote_ && !plain_.unplain.load()) {
            WriteFolderNote(dirFd_, dir_, began_);
        } else if (plain_.noted && plain_.read.load() > 16 + order_.size() / 8) {
            // Much has changed since the note: the next search reads every
            // xattr and leaves a newer one.
            RemoveFolderNote(dirFd_, dir_);
        }
    }

    const int dirFd_;
    Looker own_{dirFd_, {}};  // the lookups of the thread that reads and hands out
    const fs::path dir_;
    const ULONG mask_;
    const bool notes_;
    const NoteTime began_;
    Plain plain_;
    bool writeNote_ = false;
    bool abandoned_ = false;
    size_t helpers_ = 0;  // helper threads to start at most

    std::mutex mutex_;
    std::condition_variable ready_;
    // Grows under mutex_ until sorted; its owner's thread reads it freely.
    std::vector<std::unique_ptr<Batch>> batches_;
    // Batches taken whole by the helpers (under mutex_); fixed once sorted:
    // later batches are looked up in runs.
    size_t taken_ = 0;
    bool sorted_ = false;
    bool startFailed_ = false;
    std::vector<std::thread> threads_;

    // Fixed once sorted.
    std::vector<uint32_t> order_;     // every entry's place, in the order of the names
    size_t runs_ = 0;                 // runs of kRun entries of order_
    std::vector<size_t> unlistedOf_;  // batches whose unlisted entries are still to look at
    size_t units_ = 0;                // runs, then those batches
    std::vector<std::atomic<bool>> runDone_;
    std::atomic<size_t> nextUnit_{0};
    std::atomic<size_t> pending_{1};  // work not done; one held until sorted
};

struct Search {
    std::unique_ptr<Listing> listing;  // null: nothing found
    size_t next = 0;                   // in the listing's order
};

std::mutex g_mutex;
pm::dos::HandleTable<Search> g_searches;
HDIR g_systemHandle = NULLHANDLE;  // the search behind HDIR_SYSTEM

// Reads the directory at host path dir into search: the entries whose names
// match, sorted by name, their lookups begun. ERROR_PATH_NOT_FOUND when dir
// is no directory; a directory that cannot be read lists nothing.
APIRET Snapshot(const fs::path& dir, std::string_view pattern, ULONG mask, Search& search) {
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        struct stat dst {};
        return ::stat(dir.c_str(), &dst) == 0 && S_ISDIR(dst.st_mode) ? NO_ERROR : ERROR_PATH_NOT_FOUND;
    }
    // The note is read before the names, and a new one takes the time from
    // before them.
    const bool notes = KeepsNotes(dirFd);
    const NoteTime began = CoarseNow();
    std::optional<NoteTime> note;
    if (notes) note = ReadFolderNote(dirFd, dir);
    search.listing = std::make_unique<Listing>(dirFd, dir, mask, notes, note, began);
    Listing& listing = *search.listing;

    // First the names: those OS/2 can write, that match, and that the name and
    // the entry's type do not already keep out (the type tells a directory
    // apart unless the entry is a link or of unknown type). Each full batch
    // is looked up while the next is read. The directory is read in large
    // pieces: a folder of many names takes few calls.
    constexpr size_t kReadBuffer = 128 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kReadBuffer]);
    std::string name;
    size_t cListed = 0;
    size_t cEntries = 0;
    auto newBatch = [] {
        auto b = std::make_unique<Batch>();
        b->files.reserve(kBatch);
        b->names.reserve(kBatch * 16);
        return b;
    };
    auto batch = newBatch();
    for (;;) {
        const ssize_t got = ::getdents64(dirFd, buffer.get(), kReadBuffer);
        if (got <= 0) break;  // the end, or an error that ends the reading
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer.get() + at);
            at += e->d_reclen;
            ++cEntries;
            const std::string_view hostName(e->d_name);
            if (!ListableName(hostName, &name)) continue;
            const ULONG typeDecided = e->d_type != DT_UNKNOWN && e->d_type != DT_LNK ? FILE_DIRECTORY : 0;
            const ULONG known = (name[0] == '.' ? FILE_HIDDEN : 0) | (e->d_type == DT_DIR ? FILE_DIRECTORY : 0);
            if (!pm::dos::MatchesPattern(name, pattern) || RuledOut(known, typeDecided, mask)) {
                if (notes && !listing.NoteHolds() && NoteCovers(e->d_type)) {
                    batch->unlisted.at.push_back(batch->unlisted.names.size());
                    batch->unlisted.names.append(hostName);
                    batch->unlisted.names.push_back('\0');
                }
            } else {
                batch->files.push_back({static_cast<uint32_t>(batch->names.size()),
                                        {},
                                        {},
                                        {},
                                        {},
                                        0,
                                        0,
                                        0,
                                        static_cast<UCHAR>(name.size()),
                                        name != hostName,
                                        e->d_type});
                batch->names.append(name);
                batch->names.push_back('\0');
            }
            if (batch->files.size() + batch->unlisted.at.size() >= kBatch) {
                cListed += batch->files.size();
                listing.Add(std::move(batch));
                batch = newBatch();
            }
        }
    }
    cListed += batch->files.size();
    listing.Add(std::move(batch));

    // The order of the names while the lookups run: it needs only the names,
    // which the lookups leave alone. Each entry is sorted as its key (the
    // name's first eight bytes) and its place, so most comparisons touch no
    // name at all.
    const auto& batches = listing.Batches();
    std::vector<std::pair<uint64_t, uint32_t>> keyed;
    keyed.reserve(cListed);
    for (size_t b = 0; b < batches.size(); ++b)
        for (size_t i = 0; i < batches[b]->files.size(); ++i) {
            const FoundFile& f = batches[b]->files[i];
            keyed.push_back({SortKey({batches[b]->names.data() + f.nameAt, f.cchName}), Place(b, i)});
        }
    auto nameOf = [&](uint32_t place) {
        const Batch& b = *batches[place >> kPlaceBits];
        const FoundFile& f = b.files[place & ((uint32_t{1} << kPlaceBits) - 1)];
        return std::string_view(b.names.data() + f.nameAt, f.cchName);
    };
    SortByName(keyed, nameOf);
    std::vector<uint32_t> order;
    order.reserve(keyed.size());
    for (const auto& [key, place] : keyed) order.push_back(place);
    listing.Sorted(std::move(order), cEntries);
    return NO_ERROR;
}

constexpr size_t kEntryHead = offsetof(FILEFINDBUF3, achName);

// Fills as many entries as are asked for and fit, skipping those the
// lookups kept out.
APIRET Fill(Search& search, PVOID buf, ULONG cbBuf, PULONG pcFileNames) {
    const ULONG wanted = *pcFileNames;
    *pcFileNames = 0;
    Listing* listing = search.listing.get();
    const size_t total = listing ? listing->Count() : 0;
    auto* out = static_cast<uint8_t*>(buf);
    size_t used = 0;
    FILEFINDBUF3* previous = nullptr;
    ULONG count = 0;
    for (; count < wanted && search.next < total; ++search.next) {
        const FoundFile& f = listing->Ready(search.next);
        if (f.attributes == kDropped) continue;
        // The entries lie in the directory's order, not the names': the
        // ones a few calls ahead are fetched into the cache meanwhile.
        constexpr size_t kAhead = 8;
        if (search.next + kAhead < total) {
            __builtin_prefetch(&listing->Peek(search.next + kAhead));
            __builtin_prefetch(listing->NameAt(search.next + kAhead));
        }
        if (search.next + 2 * kAhead < total) __builtin_prefetch(&listing->Peek(search.next + 2 * kAhead));
        const size_t size = kEntryHead + f.cchName + 1;
        const size_t at = (used + 3) & ~size_t{3};
        if (at + size > cbBuf) break;
        FILEFINDBUF3 entry;  // only the head and the name are written out
        std::memset(&entry, 0, kEntryHead);
        // The host keeps no creation time; the last write stands in for it.
        entry.fdateCreation = entry.fdateLastWrite = f.dateWritten;
        entry.ftimeCreation = entry.ftimeLastWrite = f.timeWritten;
        entry.fdateLastAccess = f.dateAccessed;
        entry.ftimeLastAccess = f.timeAccessed;
        entry.cbFile = f.cbFile;
        entry.cbFileAlloc = f.cbFileAlloc;
        entry.attrFile = f.attributes;
        entry.cchName = f.cchName;
        std::memcpy(entry.achName, listing->NameAt(search.next), size_t{f.cchName} + 1);
        std::memcpy(out + at, &entry, size);
        if (previous) {
            const ULONG offset = static_cast<ULONG>(at - (reinterpret_cast<uint8_t*>(previous) - out));
            std::memcpy(&previous->oNextEntryOffset, &offset, sizeof offset);
        }
        previous = reinterpret_cast<FILEFINDBUF3*>(out + at);
        used = at + size;
        ++count;
    }
    if (count == 0) return search.next >= total ? ERROR_NO_MORE_FILES : ERROR_BUFFER_OVERFLOW;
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
