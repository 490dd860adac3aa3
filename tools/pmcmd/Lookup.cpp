/*
 * Finds the host file behind an OS/2 command name and chooses the search path for it. FindProgram
 * either splits off a drive or folder, or walks the current folder and then the OS/2 PATH its
 * caller passes in, which OsPath can supply. Both routes end in FindNameInFolder, which tries the
 * name forms, and FindInFolder, which tries the letter cases. An empty path means "not found" at
 * each level, and no state is kept between calls.
 */
#include "pmcmd/Lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include "dos/Arguments.h"
#include "dos/Environment.h"
#include "dos/PathMap.h"

namespace pmcmd {
namespace {

namespace fs = std::filesystem;

bool IsProgram(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

bool HasExtension(std::string_view name) { return name.find('.') != std::string_view::npos; }

// The file in a host folder whose name is `name` without regard to case; an
// exact match wins over other case forms.
fs::path FindInFolder(const fs::path& folder, std::string_view name) {
    const fs::path exact = folder / pm::dos::Os2NameToHost(name);
    if (IsProgram(exact)) return exact;
    std::error_code ec;
    // The error code keeps a folder that cannot be opened from throwing: the loop is then empty,
    // and a stale PATH entry is passed over.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string stored = entry.path().filename().string();
        if (pm::dos::HostNameMatches(stored, name) && IsProgram(entry.path())) return entry.path();
    }
    return {};
}

// NAME.EXE, then NAME; a name with an extension only as given.
fs::path FindNameInFolder(const fs::path& folder, const std::string& name) {
    if (!HasExtension(name))
        if (fs::path p = FindInFolder(folder, name + ".EXE"); !p.empty()) return p;
    return FindInFolder(folder, name);
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view s) { return pm::dos::SplitArguments(s); }

std::string OsPath(const char* environmentPath) {
    if (environmentPath) {
        const std::string_view path = environmentPath;
        bool os2Form = true;
        for (size_t at = 0; at <= path.size() && os2Form;) {
            const size_t semi = std::min(path.find(';', at), path.size());
            const size_t colon = path.substr(at, semi - at).find(':');
            // In "C:\OS2;D:\APPS" both colons sit at index 1 of their element; in "/usr/bin:/bin"
            // the first is at 8, which marks a host list.
            os2Form = colon == std::string_view::npos || colon == 1;
            at = semi + 1;
        }
        if (os2Form) return std::string(path);
    }
    const char* system = pm::dos::ScanEnvironment("PATH");
    return system ? system : "";
}

fs::path FindProgram(const std::string& command, std::string_view osPath) {
    if (command.empty()) return {};
    const size_t sep = command.find_last_of("\\/:");
    if (sep != std::string::npos) {
        // A drive or folder: that folder only.
        const std::string folder = command.substr(0, sep + 1);
        // The separator stays with the folder, so "C:\OS2\CMD" gives "C:\OS2\" and "CMD", and
        // "C:CMD" gives "C:" and "CMD".
        const std::string name = command.substr(sep + 1);
        fs::path host;
        if (name.empty() || pm::dos::MapToHost(folder, host) != NO_ERROR) return {};
        return FindNameInFolder(host, name);
    }
    for (char c : command)
        if (pm::dos::IsBadNameChar(c)) return {};
    if (fs::path p = FindNameInFolder(fs::current_path(), command); !p.empty()) return p;
    for (size_t at = 0; at <= osPath.size();) {
        const size_t semi = std::min(osPath.find(';', at), osPath.size());
        const std::string dir(osPath.substr(at, semi - at));
        at = semi + 1;
        // An empty element, as in "C:\OS2;;D:\APPS", names no folder and is skipped.
        if (dir.empty()) continue;
        fs::path host;
        if (pm::dos::MapToHost(dir, host) != NO_ERROR) continue;
        if (fs::path p = FindNameInFolder(host, command); !p.empty()) return p;
    }
    return {};
}

}  // namespace pmcmd
