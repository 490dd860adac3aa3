#include "dos/PathMap.h"

#include <sys/stat.h>

#include <cctype>
#include <optional>
#include <vector>

#include "dos/Prefix.h"

namespace pm::dos {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxComponent = CCHMAXPATHCOMP - 1;
constexpr size_t kMaxPath = CCHMAXPATH - 1;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> Split(std::string_view rest) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSeparator(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !IsSeparator(rest[j])) ++j;
        if (j > i) parts.emplace_back(rest.substr(i, j - i));
        i = j;
    }
    return parts;
}

bool Exists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// The stored name in dir that matches name without regard to case, when the
// exact name is not there.
std::optional<std::string> FindStoredName(const fs::path& dir, const std::string& name) {
    if (Exists(dir / name)) return name;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string stored = it->path().filename().string();
        // The smallest match by byte order, so that the choice does not
        // depend on the order of the directory.
        if (SameName(stored, name) && (!best || stored < *best)) best = std::move(stored);
    }
    return best;
}

APIRET CheckComponent(const std::string& comp, bool patternAllowed) {
    if (comp.size() > kMaxComponent) return ERROR_FILENAME_EXCED_RANGE;
    for (char c : comp) {
        if ((c == '*' || c == '?') && patternAllowed) continue;
        if (IsBadNameChar(c)) return ERROR_INVALID_NAME;
    }
    return NO_ERROR;
}

bool IsUnder(const fs::path& root, const fs::path& p, fs::path& rel) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (r->empty()) continue;  // the empty name after a trailing separator
        if (q == p.end() || *r != *q) return false;
    }
    rel.clear();
    for (; q != p.end(); ++q)
        if (!q->empty()) rel /= *q;
    return true;
}

size_t Depth(const fs::path& p) { return static_cast<size_t>(std::distance(p.begin(), p.end())); }

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

bool IsBadNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) return true;
    switch (c) {
        case '<': case '>': case '|': case '"': case '/': case '\\': case ':': case '*': case '?':
            return true;
        default:
            return false;
    }
}

APIRET MapToHost(std::string_view os2Path, fs::path& hostPath, unsigned flags) {
    if (os2Path.empty()) return ERROR_INVALID_NAME;
    if (os2Path.size() >= 2 && IsSeparator(os2Path[0]) && IsSeparator(os2Path[1])) return ERROR_BAD_PATHNAME;

    char drive = 0;
    std::string_view rest = os2Path;
    if (os2Path.size() >= 2 && os2Path[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(os2Path[0]))) return ERROR_INVALID_DRIVE;
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(os2Path[0])));
        rest.remove_prefix(2);
    } else {
        drive = CurrentDrive();
    }
    const auto root = DriveRoot(drive);
    if (!root) return ERROR_INVALID_DRIVE;

    std::vector<std::string> comps;
    if (rest.empty() || !IsSeparator(rest[0])) {
        // Relative: from the current directory when it lies on this drive,
        // else from the drive's root.
        const std::string cwd = CurrentDirectory();
        if (!cwd.empty() && cwd[0] == drive) comps = Split(std::string_view(cwd).substr(2));
    }
    const std::vector<std::string> given = Split(rest);
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string& comp = given[i];
        const bool last = i + 1 == given.size();
        if (comp == ".") continue;
        if (comp == "..") {
            if (!comps.empty()) comps.pop_back();  // never above the drive's root
            continue;
        }
        if (APIRET rc = CheckComponent(comp, last && (flags & kMapPattern))) return rc;
        comps.push_back(comp);
    }

    size_t length = 3;  // "X:\"
    for (size_t i = 0; i < comps.size(); ++i) length += comps[i].size() + (i ? 1 : 0);
    if (length > kMaxPath) return ERROR_FILENAME_EXCED_RANGE;

    fs::path host = *root;
    bool resolving = true;
    for (size_t i = 0; i < comps.size(); ++i) {
        const bool pattern =
            (flags & kMapPattern) && i + 1 == comps.size() && comps[i].find_first_of("*?") != std::string::npos;
        if (resolving && !pattern) {
            if (auto stored = FindStoredName(host, comps[i])) {
                host /= *stored;
                continue;
            }
            resolving = false;  // nothing below a missing name can exist
        }
        host /= comps[i];
    }
    hostPath = std::move(host);
    return NO_ERROR;
}

APIRET MapToOs2(const fs::path& hostPath, std::string& os2Path) {
    std::error_code ec;
    fs::path abs = fs::absolute(hostPath, ec).lexically_normal();
    if (ec) return ERROR_PATH_NOT_FOUND;
    if (!abs.has_filename() && abs != abs.root_path()) abs = abs.parent_path();
    // Symbolic links in the directories are resolved so that a file reached
    // through a link still lands on the drive that holds it; the name itself
    // is kept.
    fs::path canon = abs;
    if (abs.has_filename()) {
        fs::path parent = fs::weakly_canonical(abs.parent_path(), ec);
        canon = ec ? abs : parent / abs.filename();
    }

    const DriveMapping* best = nullptr;
    fs::path bestRel;
    for (const auto& drive : Settings().drives) {
        fs::path rel;
        if (IsUnder(drive.hostRoot, canon, rel) && (!best || Depth(drive.hostRoot) > Depth(best->hostRoot))) {
            best = &drive;
            bestRel = rel;
        }
    }
    if (!best) return ERROR_PATH_NOT_FOUND;

    std::string out;
    out += best->letter;
    out += ":\\";
    bool first = true;
    for (const auto& part : bestRel) {
        const std::string name = part.string();
        if (APIRET rc = CheckComponent(name, false)) return rc;
        if (!first) out += '\\';
        out += name;
        first = false;
    }
    if (out.size() > kMaxPath) return ERROR_FILENAME_EXCED_RANGE;
    os2Path = std::move(out);
    return NO_ERROR;
}

std::string CurrentDirectory() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    std::string os2;
    if (!ec && MapToOs2(cwd, os2) == NO_ERROR) return os2;
    // A working directory that no drive maps: the root of the boot drive.
    return std::string(1, BootDrive()) + ":\\";
}

char CurrentDrive() { return CurrentDirectory()[0]; }

}  // namespace pm::dos
