#include "pkunzip2/Extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dos/PathMap.h"

namespace pkunzip2 {
namespace {

namespace fs = std::filesystem;

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The files and folders an archive makes, as a tree of names compared as
// OS/2 compares them (without regard to letter case). A node that the host
// already has knows its stored name; a folder lists its host names once,
// when the first name in it is looked up, so the checks cost one folder
// listing per folder however many entries it holds.
struct Node {
    std::string name;  // the stored name when the host has one, else the archive's first spelling
    Node* parent = nullptr;
    bool folder = true;
    bool onHost = false;    // the host has it already: a folder, or a file that -o replaces
    size_t hostLength = 0;  // of its host path
    std::unordered_map<std::string, std::unique_ptr<Node>> children;  // by folded name
    bool listed = false;
    std::unordered_map<std::string, std::vector<std::string>> hostNames;  // stored names by folded name
};

// One entry as checked in the first pass: the node it makes.
struct Entry {
    Node* node = nullptr;
};

struct Plan {
    fs::path target;
    Node root;
    std::vector<Entry> entries;
};

fs::path HostPath(const Plan& plan, const Node* node) {
    if (node == &plan.root) return plan.target;
    return HostPath(plan, node->parent) / node->name;
}

// The archive's path of a node, as messages show it.
std::string Shown(const Plan& plan, const Node* node) {
    if (node->parent == &plan.root) return node->name;
    return Shown(plan, node->parent) + '\\' + node->name;
}

// The stored name of a name in a folder the host has: the name itself when
// it is there, else the smallest match by byte order, as the path mapping
// chooses.
std::optional<std::string> StoredName(const Plan& plan, Node* folder, const std::string& name, const std::string& key) {
    if (!folder->listed) {
        folder->listed = true;
        std::error_code ec;
        for (fs::directory_iterator it(HostPath(plan, folder), ec), end; !ec && it != end; it.increment(ec)) {
            std::string stored = it->path().filename().string();
            folder->hostNames[pm::dos::FoldedName(stored)].push_back(std::move(stored));
        }
    }
    const auto it = folder->hostNames.find(key);
    if (it == folder->hostNames.end()) return std::nullopt;
    if (std::find(it->second.begin(), it->second.end(), name) != it->second.end()) return name;
    return *std::min_element(it->second.begin(), it->second.end());
}

ArchivePtr OpenArchive(const fs::path& file, Status& status) {
    ArchivePtr a(archive_read_new());
    if (!a) {
        status = kWriteFailed;
        return nullptr;
    }
    // The central directory is what an archive holds: an archive without a
    // sound one is damaged, even when its local headers could be read.
    archive_read_support_format_zip_seekable(a.get());
    archive_read_support_filter_none(a.get());
    if (archive_read_open_filename(a.get(), file.c_str(), 64 * 1024) != ARCHIVE_OK) {
        std::fprintf(stderr, "PKUNZIP2: %s: not a ZIP archive or damaged: %s\n", file.c_str(),
                     archive_error_string(a.get()) ? archive_error_string(a.get()) : "unknown error");
        status = kDamaged;
        return nullptr;
    }
    return a;
}

// The folder names of an entry's path, or nothing when the path would
// leave the target: absolute, with a drive, with "..", or with a character
// OS/2 does not allow in a name.
std::optional<std::vector<std::string>> SafeNames(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
    std::vector<std::string> names;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t end = std::min(path.find_first_of("/\\", at), path.size());
        const std::string_view name = path.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == ".." || name.size() > 255) return std::nullopt;
        for (char c : name)
            if (pm::dos::IsBadNameChar(c)) return std::nullopt;  // ':' of a drive among them
        names.emplace_back(name);
    }
    if (names.empty()) return std::nullopt;
    return names;
}

// Why an entry cannot go where it is meant to, before anything is written.
Status Refuse(Status status, const char* format, const std::string& a, const std::string& b = {}) {
    std::fprintf(stderr, "PKUNZIP2: ");
    std::fprintf(stderr, format, a.c_str(), b.c_str());
    std::fputc('\n', stderr);
    return status;
}

// Adds the names of one entry to the plan: every name but the last is a
// folder, the last a folder or a file. A name that is a file in one entry
// and a folder in another, or a file twice, is refused; so is a name whose
// host counterpart is in the way or (without -o) already a file.
Status AddEntry(Plan& plan, const fs::path& file, const std::vector<std::string>& names, bool folder, bool overwrite,
                dev_t device) {
    Node* at = &plan.root;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool asFolder = folder || i + 1 < names.size();
        std::string key = pm::dos::FoldedName(names[i]);
        if (const auto it = at->children.find(key); it != at->children.end()) {
            Node* seen = it->second.get();
            if (!seen->folder && !asFolder)
                return Refuse(kUnsafeEntry, "%s: refused: %s appears twice", file.string(), Shown(plan, seen));
            if (!seen->folder || !asFolder)
                return Refuse(kUnsafeEntry, "%s: refused: %s is both a file and a folder", file.string(),
                              Shown(plan, seen));
            at = seen;
            continue;
        }
        auto node = std::make_unique<Node>();
        node->name = names[i];
        node->parent = at;
        node->folder = asFolder;
        if (at->onHost)
            if (std::optional<std::string> stored = StoredName(plan, at, names[i], key)) {
                node->name = *stored;
                node->onHost = true;
            }
        node->hostLength = at->hostLength + 1 + node->name.size();
        if (node->hostLength >= PATH_MAX)
            return Refuse(kWriteFailed, "%s: %s makes too long a path", file.string(), names[i]);
        if (node->onHost) {
            const fs::path host = HostPath(plan, node.get());
            struct stat st {};
            const bool isFolder = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            if (asFolder && !isFolder) return Refuse(kWriteFailed, "%s: a file is in the way", host.string());
            if (!asFolder && isFolder) return Refuse(kWriteFailed, "%s: a folder is in the way", host.string());
            if (!asFolder && !overwrite) return Refuse(kExists, "%s exists (-o overwrites)", host.string());
            // Files are moved in by renaming, which cannot cross file systems.
            if (isFolder && st.st_dev != device)
                return Refuse(kWriteFailed, "%s: is on another file system than the target", host.string());
        }
        at = at->children.emplace(std::move(key), std::move(node)).first->second.get();
    }
    plan.entries.push_back({at});
    return kOk;
}

// First pass: every entry is a plain file or a folder with a safe path, the
// entries and their declared sizes are within the bounds, and every name has
// its place in the target.
Status CheckEntries(const fs::path& file, bool overwrite, uint64_t allowed, const Limits& limits, Plan& plan) {
    Status status = kOk;
    ArchivePtr a = OpenArchive(file, status);
    if (!a) return status;
    struct stat st {};
    plan.root.onHost = ::stat(plan.target.c_str(), &st) == 0;
    if (plan.root.onHost && !S_ISDIR(st.st_mode))
        return Refuse(kWriteFailed, "%s: the target is not a folder", plan.target.string());
    plan.root.hostLength = plan.target.native().size();
    uint64_t declared = 0;
    for (;;) {
        archive_entry* e = nullptr;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) {
            std::fprintf(stderr, "PKUNZIP2: %s: damaged: %s\n", file.c_str(), archive_error_string(a.get()));
            return kDamaged;
        }
        if (plan.entries.size() >= limits.maxEntries) {
            std::fprintf(stderr, "PKUNZIP2: %s: refused: more than %llu entries\n", file.c_str(),
                         static_cast<unsigned long long>(limits.maxEntries));
            return kTooManyEntries;
        }
        const char* path = archive_entry_pathname(e);
        if (!path) {
            std::fprintf(stderr, "PKUNZIP2: %s: an entry has no readable name\n", file.c_str());
            return kDamaged;
        }
        const mode_t type = archive_entry_filetype(e);
        if (archive_entry_hardlink(e) || archive_entry_symlink(e) || (type != AE_IFREG && type != AE_IFDIR)) {
            std::fprintf(stderr, "PKUNZIP2: %s: refused: %s is a link or device, not a plain file\n", file.c_str(),
                         path);
            return kUnsafeEntry;
        }
        auto names = SafeNames(path);
        if (!names) {
            std::fprintf(stderr, "PKUNZIP2: %s: refused: %s would be written outside the target folder\n", file.c_str(),
                         path);
            return kUnsafeEntry;
        }
        if (archive_entry_is_encrypted(e)) {
            std::fprintf(stderr, "PKUNZIP2: %s: %s is encrypted\n", file.c_str(), path);
            return kDamaged;
        }
        const bool folder = type == AE_IFDIR;
        if (!folder && archive_entry_size_is_set(e) && archive_entry_size(e) > 0)
            declared += static_cast<uint64_t>(archive_entry_size(e));
        if (declared > allowed) {
            std::fprintf(stderr, "PKUNZIP2: %s: refused: unpacks to more than %llu bytes\n", file.c_str(),
                         static_cast<unsigned long long>(allowed));
            return kTooLarge;
        }
        if (Status s = AddEntry(plan, file, *names, folder, overwrite, st.st_dev); s != kOk) return s;
        if (archive_read_data_skip(a.get()) != ARCHIVE_OK) {
            std::fprintf(stderr, "PKUNZIP2: %s: damaged: %s\n", file.c_str(), archive_error_string(a.get()));
            return kDamaged;
        }
    }
    return kOk;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Second pass: the files into the staging folder, counting what comes out
// against the bound whatever the headers said.
Status UnpackInto(const fs::path& file, const fs::path& staging, uint64_t allowed, const Plan& plan) {
    const std::vector<Entry>& entries = plan.entries;
    Status status = kOk;
    ArchivePtr a = OpenArchive(file, status);
    if (!a) return status;
    uint64_t total = 0;
    std::vector<char> buffer(64 * 1024);
    for (size_t index = 0;; ++index) {
        archive_entry* e = nullptr;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK || index >= entries.size()) {
            std::fprintf(stderr, "PKUNZIP2: %s: damaged: %s\n", file.c_str(), archive_error_string(a.get()));
            return kDamaged;
        }
        const Node* node = entries[index].node;
        if (node->folder) continue;
        const fs::path out = staging / std::to_string(index);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "PKUNZIP2: %s: %s\n", out.c_str(), std::strerror(errno));
            return kWriteFailed;
        }
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0) break;
            if (n < 0) {
                ::close(fd);
                std::fprintf(stderr, "PKUNZIP2: %s: damaged data in %s: %s\n", file.c_str(), Shown(plan, node).c_str(),
                             archive_error_string(a.get()));
                return kDamaged;
            }
            total += static_cast<uint64_t>(n);
            if (total > allowed) {
                ::close(fd);
                std::fprintf(stderr, "PKUNZIP2: %s: refused: unpacks to more than %llu bytes\n", file.c_str(),
                             static_cast<unsigned long long>(allowed));
                return kTooLarge;
            }
            if (!WriteAll(fd, buffer.data(), static_cast<size_t>(n))) {
                std::fprintf(stderr, "PKUNZIP2: %s: %s\n", out.c_str(), std::strerror(errno));
                ::close(fd);
                return kWriteFailed;
            }
        }
        if (::close(fd) != 0) {
            std::fprintf(stderr, "PKUNZIP2: %s: %s\n", out.c_str(), std::strerror(errno));
            return kWriteFailed;
        }
    }
    // One flush of the file system for all the files, before any of them
    // takes the place of an old one.
    const int dir = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = dir >= 0 && ::syncfs(dir) == 0;
    if (dir >= 0) ::close(dir);
    if (!flushed) {
        std::fprintf(stderr, "PKUNZIP2: %s: %s\n", staging.c_str(), std::strerror(errno));
        return kWriteFailed;
    }
    return kOk;
}

// What has been made in the target, so that a step that fails undoes the
// ones before it and the target is left as it was: first the files are
// taken out again (the old ones put back from the staging folder), then,
// once the staging folder is gone, the folders made are removed.
struct Journal {
    struct Placed {
        fs::path dest;
        fs::path old;  // the replaced file, kept in the staging folder; empty when there was none
    };
    std::vector<fs::path> folders;  // made, in order
    std::vector<Placed> files;

    void UndoFiles() {
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            if (it->old.empty() ? ::unlink(it->dest.c_str()) != 0 : ::rename(it->old.c_str(), it->dest.c_str()) != 0)
                std::fprintf(stderr, "PKUNZIP2: %s: cannot be put back: %s\n", it->dest.c_str(), std::strerror(errno));
        files.clear();
    }
    void UndoFolders() {
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
        folders.clear();
    }
};

// Makes a folder and those above it that are missing.
bool MakeFolder(const fs::path& host, Journal& journal) {
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (host.has_relative_path() && host.parent_path() != host && !MakeFolder(host.parent_path(), journal))
        return false;
    if (::mkdir(host.c_str(), 0755) != 0) return false;
    journal.folders.push_back(host);
    return true;
}

// Makes the folders down to a node that the host does not have yet.
bool MakeFolders(const Plan& plan, Node* node, Journal& journal) {
    if (node == &plan.root || node->onHost) return true;
    if (!MakeFolders(plan, node->parent, journal)) return false;
    const fs::path host = HostPath(plan, node);
    if (::mkdir(host.c_str(), 0755) != 0) {
        std::fprintf(stderr, "PKUNZIP2: %s: %s\n", host.c_str(), std::strerror(errno));
        return false;
    }
    journal.folders.push_back(host);
    node->onHost = true;
    return true;
}

// Moves the unpacked files from the staging folder to their places; each
// replaces an old file in one rename. The old file is kept (a second link
// to it) until every file is in place.
Status MoveIntoPlace(const fs::path& staging, Plan& plan, Journal& journal) {
    for (size_t index = 0; index < plan.entries.size(); ++index) {
        Node* node = plan.entries[index].node;
        bool ok = MakeFolders(plan, node->folder ? node : node->parent, journal);
        if (ok && !node->folder) {
            const fs::path dest = HostPath(plan, node);
            fs::path old;
            if (node->onHost) {
                old = staging / ("old-" + std::to_string(index));
                std::error_code ec;
                if (::link(dest.c_str(), old.c_str()) != 0 && !fs::copy_file(dest, old, ec)) {
                    std::fprintf(stderr, "PKUNZIP2: %s: cannot be kept while it is replaced\n", dest.c_str());
                    ok = false;
                }
            }
            if (ok && ::rename((staging / std::to_string(index)).c_str(), dest.c_str()) != 0) {
                std::fprintf(stderr, "PKUNZIP2: %s: %s\n", dest.c_str(), std::strerror(errno));
                ok = false;
            }
            if (ok) journal.files.push_back({dest, old});
        }
        if (!ok) return kWriteFailed;
    }
    return kOk;
}

}  // namespace

uint64_t AllowedOutput(uint64_t archiveSize, const Limits& limits) {
    const uint64_t byRatio = archiveSize > limits.maxTotal / std::max<uint64_t>(limits.maxRatio, 1)
                                 ? limits.maxTotal
                                 : archiveSize * limits.maxRatio;
    return std::min(limits.maxTotal, std::max(limits.ratioFloor, byRatio));
}

Status Extract(const fs::path& archive, const fs::path& target, bool overwrite, const Limits& limits) {
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(archive.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "PKUNZIP2: %s: no such archive\n", archive.c_str());
        return kNoArchive;
    }
    const uint64_t allowed = AllowedOutput(static_cast<uint64_t>(st.st_size), limits);

    Plan plan;
    plan.target = target;
    if (Status s = CheckEntries(archive, overwrite, allowed, limits, plan); s != kOk) return s;
    Journal journal;
    if (!MakeFolder(target, journal)) {
        std::fprintf(stderr, "PKUNZIP2: %s: cannot make the target folder: %s\n", target.c_str(), std::strerror(errno));
        journal.UndoFolders();
        return kWriteFailed;
    }
    std::string pattern = (target / ".pkunzip2-XXXXXX").string();
    Status s = kWriteFailed;
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "PKUNZIP2: %s: %s\n", target.c_str(), std::strerror(errno));
    } else {
        const fs::path staging = pattern;
        s = UnpackInto(archive, staging, allowed, plan);
        if (s == kOk) s = MoveIntoPlace(staging, plan, journal);
        if (s != kOk) journal.UndoFiles();
        std::error_code ec;
        fs::remove_all(staging, ec);
    }
    if (s != kOk) journal.UndoFolders();
    return s;
}

}  // namespace pkunzip2
