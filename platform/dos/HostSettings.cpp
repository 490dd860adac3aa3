// The settings file. It is small and read whole; a line that is not
// "key = value" is reported on stderr (once per file content) and skipped,
// never guessed at.
#include "dos/HostFile.h"
#include "dos/HostSettings.h"
#include "dos/SystemNames.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace pm::dos {

namespace {

// A setting's key in the file and the environment variable that takes precedence over it.
struct Key {
    const char* name;
    const char* env;
};

constexpr Key kKeys[] = {
    {"prefix", "PM_PREFIX"},       {"display", "PM_DISPLAY"},
    {"screen", "PM_SCREEN"},       {"host_desktop", "PM_HOST_DESKTOP"},
    {"host_lock", "PM_HOST_LOCK"}, {"lock_password_hash", "PM_LOCK_HASH"},
    {"start_dir", "PM_START_DIR"}, {"host_fit", "PM_HOST_FIT"},
};

// No settings file needs more; a bigger one (a mistaken path, a device) is
// refused unread.
constexpr off_t kMaxSettingsBytes = 64 * 1024;

// Returns a view into s, so it lives no longer than the text behind it. A '\r' is dropped at the
// end only, which lets files with CRLF line ends parse like others.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// False when the file gives no value for key. A file that stat cannot reach is passed over
// silently, as having none is normal; one that is refused or unreadable is reported. Bad lines are
// reported whichever key was asked for.
bool ReadFileValue(const std::filesystem::path& file, std::string_view key, std::string* value) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxSettingsBytes) {
        ReportOnce("pm: settings file " + file.string() + " refused: not a small regular file");
        return false;
    }
    std::string text, why;
    if (!ReadRegularFile(file, text, &why)) {
        ReportOnce("pm: settings file " + file.string() + " cannot be read: " + why);
        return false;
    }
    std::vector<int> badLines;
    const bool found = FindHostSetting(text, key, value, &badLines);
    for (int number : badLines)
        ReportOnce("pm: settings file " + file.string() + " line " + std::to_string(number) +
                   " is not \"key = value\"; skipped");
    return found;
}

}  // namespace

// Scans the whole text even after a match, so the last line for a key wins: "screen = 1" followed
// by "screen = 2" gives "2". Without a match value stays untouched. Line numbers count from 1 and
// include blank and comment lines.
bool FindHostSetting(std::string_view text, std::string_view key, std::string* value, std::vector<int>* badLines) {
    bool found = false;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(at, end - at));
        at = end + 1;
        ++number;
        if (line.empty() || line.front() == '#') continue;
        size_t eq = line.find('=');
        // Only the first '=' splits, so "a = b=c" has the value "b=c". A line without '=' and one
        // such as "= x" both end with an empty name and count as bad.
        std::string_view name = eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, eq));
        if (name.empty()) {
            badLines->push_back(number);
            continue;
        }
        if (name == key) {
            *value = std::string(Trim(line.substr(eq + 1)));
            found = true;
        }
    }
    return found;
}

// The full text is the key, so the same message is printed once per process, from whichever thread
// comes first.
void ReportOnce(const std::string& line) {
    static std::mutex m;
    static std::set<std::string> told;
    std::lock_guard lock(m);
    if (told.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
}

// A relative value in the variable is ignored, as the XDG rules require absolute paths.
std::filesystem::path XdgBaseDir(const char* variable, const char* fallback) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / fallback;
    // No home at all (a program started with a bare environment): the
    // temporary folder, without throwing when TMPDIR names nothing.
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    return (ec ? std::filesystem::path("/tmp") : tmp) / fallback;
}

std::filesystem::path HostSettingsFile() {
    return XdgBaseDir("XDG_CONFIG_HOME", ".config") / SystemFolderName() / "settings.conf";
}

// The environment wins even when its variable is set but empty. Otherwise the file is read anew at
// each call, so an edit shows at the next one. An empty result can mean unknown, unset or set to
// nothing.
std::string HostSetting(const char* key) {
    const Key* entry = nullptr;
    for (const Key& k : kKeys)
        if (std::string_view(k.name) == key) entry = &k;
    if (!entry) {
        ReportOnce(std::string("pm: host setting ") + key + " is not known");
        return {};
    }
    if (const char* env = std::getenv(entry->env)) return env;
    std::string value;
    if (ReadFileValue(HostSettingsFile(), entry->name, &value)) return value;
    return {};
}

}  // namespace pm::dos
