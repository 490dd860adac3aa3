#include "dos/PathMap.h"

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "dos/CodePage.h"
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

constexpr char kEscape = '#';

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte an escape at the start of text stands for, or -1 when text does
// not start with one. Only bytes that HostNameToOs2 escapes count, so that
// "#20" or "#41" in a name that OS/2 made stays as written.
int EscapedByte(std::string_view text) {
    if (text.size() < 3 || text[0] != kEscape) return -1;
    const int hi = HexValue(text[1]), lo = HexValue(text[2]);
    if (hi < 0 || lo < 0) return -1;
    const int byte = hi * 16 + lo;
    return byte >= 0x80 || byte == kEscape ? byte : -1;
}

// The characters OS/2 does not allow in a name.
constexpr bool BadNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) return true;
    switch (c) {
    case '<':
    case '>':
    case '|':
    case '"':
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?': return true;
    default: return false;
    }
}

// The bytes a plain name may hold: ASCII characters that OS/2 allows, but
// no '#'. A table, as every name of every directory search passes here.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 0x80; ++c) plain[size_t(c)] = c != kEscape && !BadNameChar(static_cast<char>(c));
    return plain;
}();

// A name of ASCII characters that OS/2 allows and no '#': its own OS/2 form.
bool IsPlainName(std::string_view name) {
    for (char c : name)
        if (!kPlainByte[static_cast<unsigned char>(c)]) return false;
    return true;
}

void AppendEscape(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += kEscape;
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The stored name in dir that matches name (host bytes) without regard to
// case, when the exact name is not there. Case is compared on the OS/2
// forms, where the code page knows which letters pair up.
std::optional<std::string> FindStoredName(const fs::path& dir, const std::string& name) {
    if (Exists(dir / name)) return name;
    std::string wanted;
    if (!HostNameToOs2(name, &wanted)) return std::nullopt;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string stored = it->path().filename().string();
        // The smallest match by byte order, so that the choice does not
        // depend on the order of the directory.
        if (HostNameMatches(stored, wanted) && (!best || stored < *best)) best = std::move(stored);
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
        if (CodePageUpper(static_cast<unsigned char>(a[i])) != CodePageUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

// Host bytes in OS/2's form; with refuseBadNameChars, false at the first
// character OS/2 does not allow in a name.
bool TranslateHostText(std::string_view host, bool refuseBadNameChars, std::string* os2Text) {
    std::string out;
    out.reserve(host.size());
    for (size_t i = 0; i < host.size();) {
        const auto b = static_cast<unsigned char>(host[i]);
        if (b < 0x80) {
            if (refuseBadNameChars && IsBadNameChar(host[i])) return false;
            if (host[i] == kEscape && EscapedByte(host.substr(i)) >= 0)
                AppendEscape(out, b);  // a '#' that would read as an escape
            else
                out += host[i];
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t n = DecodeUtf8(host.substr(i), &cp);
        const unsigned char ch = n ? UnicodeToCodePage(cp) : 0;
        if (ch) {
            out += static_cast<char>(ch);
            i += n;
        } else {
            // A character the code page lacks, byte by byte; a stray byte alone.
            for (size_t end = i + (n ? n : 1); i < end; ++i) AppendEscape(out, static_cast<unsigned char>(host[i]));
        }
    }
    *os2Text = std::move(out);
    return true;
}

}  // namespace

bool HostNameToOs2(std::string_view host, std::string* os2Name) {
    if (IsPlainName(host)) {
        os2Name->assign(host);  // the common case: nothing to translate
        return true;
    }
    return TranslateHostText(host, true, os2Name);
}

std::string HostTextToOs2(std::string_view host) {
    std::string os2;
    TranslateHostText(host, false, &os2);
    return os2;
}

bool HostNameMatches(std::string_view hostName, std::string_view os2Name) {
    if (IsPlainName(hostName)) return SameName(hostName, os2Name);
    std::string os2;
    return HostNameToOs2(hostName, &os2) && SameName(os2, os2Name);
}

std::string Os2NameToHost(std::string_view os2) {
    std::string out;
    out.reserve(os2.size());
    for (size_t i = 0; i < os2.size();) {
        if (const int byte = EscapedByte(os2.substr(i)); byte >= 0) {
            out += static_cast<char>(byte);
            i += 3;
            continue;
        }
        AppendUtf8(out, CodePageToUnicode(static_cast<unsigned char>(os2[i])));
        ++i;
    }
    return out;
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(CodePageUpper(static_cast<unsigned char>(c)));
    return folded;
}

bool IsBadNameChar(char c) { return BadNameChar(c); }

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
        if (pattern) {
            host /= comps[i];  // matched against the OS/2 forms of the names
            continue;
        }
        const std::string name = Os2NameToHost(comps[i]);
        if (resolving) {
            if (auto stored = FindStoredName(host, name)) {
                host /= *stored;
                continue;
            }
            resolving = false;  // nothing below a missing name can exist
        }
        host /= name;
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
    std::string name;
    for (const auto& part : bestRel) {
        if (!HostNameToOs2(part.string(), &name)) return ERROR_INVALID_NAME;
        if (APIRET rc = CheckComponent(name, false)) return rc;
        if (!first) out += '\\';
        out += name;
        first = false;
    }
    if (out.size() > kMaxPath) return ERROR_FILENAME_EXCED_RANGE;
    os2Path = std::move(out);
    return NO_ERROR;
}

APIRET MapSearchToHost(std::string_view os2Spec, fs::path& hostDir, std::string& os2Pattern) {
    fs::path host;
    if (APIRET rc = MapToHost(os2Spec, host, kMapPattern)) return rc;
    std::string last = host.filename().string();
    if (last.empty()) return ERROR_PATH_NOT_FOUND;
    // A pattern stays in the code page; a plain name was looked up (or
    // translated) into host bytes and goes back to its OS/2 form.
    if (last.find_first_of("*?") == std::string::npos && !HostNameToOs2(last, &last)) return ERROR_INVALID_NAME;
    hostDir = host.parent_path();
    os2Pattern = std::move(last);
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
