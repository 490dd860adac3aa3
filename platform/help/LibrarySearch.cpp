// Finding and loading the help libraries of an instance.
//
// A library name with a drive or a directory is taken as a path. A bare name
// is looked for along the HELP path of the OS/2 environment, then in the
// program's directory (where the executable lies), then in the current
// directory. Names match without regard to letter case, as on OS/2.
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "bsedos.h"
#include "dos/PathMap.h"
#include "HelpManager.h"

namespace pm::help {

namespace {

namespace fs = std::filesystem;

// A file in a host directory whose name matches without regard to case.
std::string FindInHostDir(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    fs::path exact = dir / pm::dos::Os2NameToHost(name);
    if (fs::is_regular_file(exact, ec)) return exact.string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (pm::dos::HostNameMatches(it->path().filename().string(), name) && it->is_regular_file(ec))
            return it->path().string();
    }
    return {};
}

// Adds a place to the list of those looked in, for the message of a
// library that is nowhere.
void Looked(std::string* looked, const std::string& place) {
    if (looked) *looked += (looked->empty() ? "" : ", ") + place;
}

std::string FindInOs2Dir(std::string dir, const std::string& name, std::string* looked) {
    if (dir.empty()) return {};
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    fs::path host;
    if (pm::dos::MapToHost(dir + name, host) != NO_ERROR) {
        Looked(looked, dir + " (no such drive or path)");
        return {};
    }
    Looked(looked, dir + " (" + host.parent_path().string() + ")");
    std::error_code ec;
    return fs::is_regular_file(host, ec) ? host.string() : std::string();
}

fs::path ProgramDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

std::string FindLibraryFile(const std::string& name, std::string* looked) {
    if (name.empty()) return {};
    if (name.find_first_of(":\\/") != std::string::npos) {
        fs::path host;
        std::error_code ec;
        if (pm::dos::MapToHost(name, host) != NO_ERROR) {
            Looked(looked, "the path " + name + " (no such drive or path)");
            return {};
        }
        Looked(looked, "the path " + name + " (" + host.string() + ")");
        return fs::is_regular_file(host, ec) ? host.string() : std::string();
    }
    PCSZ pszHelp = nullptr;
    if (DosScanEnv("HELP", &pszHelp) == NO_ERROR && pszHelp != nullptr) {
        std::string path = pszHelp;
        size_t start = 0;
        while (start <= path.size()) {
            size_t semi = path.find(';', start);
            std::string dir = path.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
            std::string found = FindInOs2Dir(dir, name, looked);
            if (!found.empty()) return found;
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
    } else
        Looked(looked, "the HELP path (none in the OS/2 environment)");
    fs::path progDir = ProgramDirectory();
    if (!progDir.empty()) {
        Looked(looked, "the program's folder " + progDir.string());
        std::string found = FindInHostDir(progDir, name);
        if (!found.empty()) return found;
    }
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return {};
    Looked(looked, "the current folder " + cwd.string());
    return FindInHostDir(cwd, name);
}

void LoadLibraries(HelpInstance* inst) {
    Library merged;
    inst->libraryError = 0;
    inst->libraryPath.clear();
    if (inst->libraryNames.empty()) inst->libraryError = HMERR_OPEN_LIB_FILE;
    // The program shows only that help is not available; what was looked
    // for, where, and why it was refused goes to stderr.
    if (inst->libraryNames.empty()) std::fprintf(stderr, "pm: help instance without a help library name\n");
    for (const std::string& name : inst->libraryNames) {
        std::string looked;
        std::string path = FindLibraryFile(name, &looked);
        if (path.empty()) {
            std::fprintf(stderr, "pm: help library %s not found; looked in %s\n", name.c_str(), looked.c_str());
            inst->libraryError = HMERR_OPEN_LIB_FILE;
            break;
        }
        Library lib;
        std::string why;
        ULONG rc = LoadLibraryFile(path, &lib, &why);
        if (rc != 0) {
            std::fprintf(stderr, "pm: help library %s refused: %s\n", name.c_str(), why.c_str());
            inst->libraryError = rc;
            break;
        }
        if (inst->libraryPath.empty()) {
            inst->libraryPath = path;
            merged.title = lib.title;
        }
        for (Panel& p : lib.panels)
            if (!merged.FindById(p.id)) merged.panels.push_back(std::move(p));
    }
    // A library that fails leaves the instance with none, so every request
    // reports the load error instead of showing half of the panels.
    inst->library = inst->libraryError == 0 ? std::move(merged) : Library{};
}

}  // namespace pm::help
