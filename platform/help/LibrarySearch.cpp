// Finding and loading the help libraries of an instance.
//
// A library name with a drive or a directory is taken as a path. A bare name
// is looked for along the HELP path of the OS/2 environment, then in the
// program's directory (where the executable lies), then in the current
// directory. Names match without regard to letter case, as on OS/2.
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "bsedos.h"
#include "dos/PathMap.h"
#include "help/HelpManager.h"

namespace pm::help {

namespace {

namespace fs = std::filesystem;

// A file in a host directory whose name matches without regard to case.
std::string FindInHostDir(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    fs::path exact = dir / pm::dos::Os2NameToHost(name);
    if (fs::is_regular_file(exact, ec))
        return exact.string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (pm::dos::HostNameMatches(it->path().filename().string(), name) && it->is_regular_file(ec))
            return it->path().string();
    }
    return {};
}

std::string FindInOs2Dir(std::string dir, const std::string& name)
{
    if (dir.empty())
        return {};
    if (dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    fs::path host;
    if (pm::dos::MapToHost(dir + name, host) != NO_ERROR)
        return {};
    std::error_code ec;
    return fs::is_regular_file(host, ec) ? host.string() : std::string();
}

fs::path ProgramDirectory()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

std::string FindLibraryFile(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.find_first_of(":\\/") != std::string::npos) {
        fs::path host;
        std::error_code ec;
        if (pm::dos::MapToHost(name, host) == NO_ERROR && fs::is_regular_file(host, ec))
            return host.string();
        return {};
    }
    PCSZ pszHelp = nullptr;
    if (DosScanEnv("HELP", &pszHelp) == NO_ERROR && pszHelp != nullptr) {
        std::string path = pszHelp;
        size_t start = 0;
        while (start <= path.size()) {
            size_t semi = path.find(';', start);
            std::string dir = path.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
            std::string found = FindInOs2Dir(dir, name);
            if (!found.empty())
                return found;
            if (semi == std::string::npos)
                break;
            start = semi + 1;
        }
    }
    fs::path progDir = ProgramDirectory();
    if (!progDir.empty()) {
        std::string found = FindInHostDir(progDir, name);
        if (!found.empty())
            return found;
    }
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string() : FindInHostDir(cwd, name);
}

void LoadLibraries(HelpInstance* inst)
{
    Library merged;
    inst->libraryError = 0;
    inst->libraryPath.clear();
    if (inst->libraryNames.empty())
        inst->libraryError = HMERR_OPEN_LIB_FILE;
    for (const std::string& name : inst->libraryNames) {
        std::string path = FindLibraryFile(name);
        if (path.empty()) {
            inst->libraryError = HMERR_OPEN_LIB_FILE;
            break;
        }
        Library lib;
        std::string why;
        ULONG rc = LoadLibraryFile(path, &lib, &why);
        if (rc != 0) {
            inst->libraryError = rc;
            break;
        }
        if (inst->libraryPath.empty()) {
            inst->libraryPath = path;
            merged.title = lib.title;
        }
        for (Panel& p : lib.panels)
            if (!merged.FindById(p.id))
                merged.panels.push_back(std::move(p));
    }
    // A library that fails leaves the instance with none, so every request
    // reports the load error instead of showing half of the panels.
    inst->library = inst->libraryError == 0 ? std::move(merged) : Library{};
}

}  // namespace pm::help
