#include "pkunzip2/Extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "dos/PathMap.h"

namespace pkunzip2 {
namespace {

namespace fs = std::filesystem;

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// One entry as checked in the first pass.
struct Entry {
    std::vector<std::string> names;  // the relative path, one folder name after another
    bool folder = false;
};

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

std::string Joined(const std::vector<std::string>& names, char sep) {
    std::string s;
    for (const std::string& n : names) {
        if (!s.empty()) s += sep;
        s += n;
    }
    return s;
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

bool SameNames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return pm::dos::SameName(x, y);
           });
}

// Where a relative path lands in the target, finding existing names without
// regard to letter case as OS/2 does.
fs::path Destination(const fs::path& target, const std::vector<std::string>& names) {
    std::string os2;
    fs::path host;
    if (pm::dos::MapToOs2(target, os2) == NO_ERROR) {
        if (os2.back() != '\\') os2 += '\\';
        if (pm::dos::MapToHost(os2 + Joined(names, '\\'), host) == NO_ERROR) return host;
    }
    host = target;
    for (const std::string& n : names) host /= n;
    return host;
}

// First pass: every entry is a plain file or a folder with a safe path, the
// declared sizes are within the bound, and no file is there already (unless
// overwriting).
Status CheckEntries(const fs::path& file, const fs::path& target, bool overwrite, uint64_t allowed,
                    std::vector<Entry>& entries) {
    Status status = kOk;
    ArchivePtr a = OpenArchive(file, status);
    if (!a) return status;
    uint64_t declared = 0;
    for (;;) {
        archive_entry* e = nullptr;
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) {
            std::fprintf(stderr, "PKUNZIP2: %s: damaged: %s\n", file.c_str(), archive_error_string(a.get()));
            return kDamaged;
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
            std::fprintf(stderr, "PKUNZIP2: %s: refused: %s would be written outside the target folder\n",
                         file.c_str(), path);
            return kUnsafeEntry;
        }
        if (archive_entry_is_encrypted(e)) {
            std::fprintf(stderr, "PKUNZIP2: %s: %s is encrypted\n", file.c_str(), path);
            return kDamaged;
        }
        const bool folder = type == AE_IFDIR;
        if (!folder) {
            for (const Entry& other : entries)
                if (SameNames(other.names, *names)) {
                    std::fprintf(stderr, "PKUNZIP2: %s: refused: %s appears twice\n", file.c_str(), path);
                    return kUnsafeEntry;
                }
            if (archive_entry_size_is_set(e) && archive_entry_size(e) > 0)
                declared += static_cast<uint64_t>(archive_entry_size(e));
            if (declared > allowed) {
                std::fprintf(stderr, "PKUNZIP2: %s: refused: unpacks to more than %llu bytes\n", file.c_str(),
                             static_cast<unsigned long long>(allowed));
                return kTooLarge;
            }
            std::error_code ec;
            const fs::path dest = Destination(target, *names);
            if (fs::is_directory(dest, ec)) {
                std::fprintf(stderr, "PKUNZIP2: %s: a folder is in the way\n", dest.c_str());
                return kWriteFailed;
            }
            if (!overwrite && fs::exists(fs::symlink_status(dest, ec))) {
                std::fprintf(stderr, "PKUNZIP2: %s exists (-o overwrites)\n", dest.c_str());
                return kExists;
            }
        }
        entries.push_back({std::move(*names), folder});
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
Status UnpackInto(const fs::path& file, const fs::path& staging, uint64_t allowed, const std::vector<Entry>& entries) {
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
        const Entry& entry = entries[index];
        if (entry.folder) continue;
        std::error_code ec;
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
                std::fprintf(stderr, "PKUNZIP2: %s: damaged data in %s: %s\n", file.c_str(),
                             Joined(entry.names, '\\').c_str(), archive_error_string(a.get()));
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
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            std::fprintf(stderr, "PKUNZIP2: %s: %s\n", out.c_str(), std::strerror(errno));
            return kWriteFailed;
        }
    }
    return kOk;
}

// Moves the unpacked files from the staging folder to their places; each
// replaces an old file in one rename.
Status MoveIntoPlace(const fs::path& staging, const fs::path& target, const std::vector<Entry>& entries) {
    for (size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        std::error_code ec;
        const fs::path dest = Destination(target, entry.names);
        fs::create_directories(entry.folder ? dest : dest.parent_path(), ec);
        if (ec) {
            std::fprintf(stderr, "PKUNZIP2: %s: %s\n", dest.c_str(), ec.message().c_str());
            return kWriteFailed;
        }
        if (entry.folder) continue;
        fs::rename(staging / std::to_string(index), dest, ec);
        if (ec) {
            std::fprintf(stderr, "PKUNZIP2: %s: %s\n", dest.c_str(), ec.message().c_str());
            return kWriteFailed;
        }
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

    std::vector<Entry> entries;
    if (Status s = CheckEntries(archive, target, overwrite, allowed, entries); s != kOk) return s;
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec || !fs::is_directory(target, ec)) {
        std::fprintf(stderr, "PKUNZIP2: %s: cannot make the target folder\n", target.c_str());
        return kWriteFailed;
    }

    std::string pattern = (target / ".pkunzip2-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "PKUNZIP2: %s: %s\n", target.c_str(), std::strerror(errno));
        return kWriteFailed;
    }
    const fs::path staging = pattern;
    Status s = UnpackInto(archive, staging, allowed, entries);
    if (s == kOk) s = MoveIntoPlace(staging, target, entries);
    fs::remove_all(staging, ec);
    return s;
}

}  // namespace pkunzip2
