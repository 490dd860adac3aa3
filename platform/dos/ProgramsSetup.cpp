// The system's own programs in the prefix: the command processor as
// C:\OS2\CMD.EXE and PKUNZIP2 as C:\OS2\PKUNZIP2.EXE (on the boot drive).
// Each is a symbolic link to the host program, found beside the platform
// library (an installed system keeps them together) or in the build folder.
// The default CONFIG.SYS already names C:\OS2\CMD.EXE as COMSPEC and has
// C:\OS2 on PATH, so nothing in it needs to change.
//
// A link of ours that points elsewhere (a moved build) is pointed at the
// program found now; a file the user put there in its place is left alone.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dos/PathMap.h"
#include "dos/Prefix.h"
#include "ModuleStart.h"

namespace pm::dos {
namespace {

namespace fs = std::filesystem;

struct Program {
    const char* os2Name;   // in the boot drive's \OS2 folder
    const char* hostName;  // the host executable
};

constexpr Program kPrograms[] = {
    {"CMD.EXE", "pmcmd"},
    {"PKUNZIP2.EXE", "pkunzip2"},
};

fs::path LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) && info.dli_fname)
        return fs::path(info.dli_fname).parent_path();
    return {};
}

bool IsProgram(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

fs::path FindHostProgram(const char* name) {
    std::vector<fs::path> folders{LibraryFolder()};
    for (const fs::path& folder : folders) {
        if (folder.empty()) continue;
        std::error_code ec;
        const fs::path p = fs::weakly_canonical(folder / name, ec);
        if (!ec && IsProgram(p)) return p;
    }
    return {};
}

// Points the link at the program: a new link beside it, renamed over the old.
bool PlaceLink(const fs::path& link, const fs::path& program) {
    const fs::path temp = link.parent_path() / ("." + link.filename().string() + ".link");
    std::error_code ec;
    fs::remove(temp, ec);
    fs::create_symlink(program, temp, ec);
    if (!ec) fs::rename(temp, link, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

void PlacePrograms() {
    const std::string os2Folder = std::string(1, BootDrive()) + ":\\OS2\\";
    for (const Program& program : kPrograms) {
        fs::path link;
        if (MapToHost(os2Folder + program.os2Name, link) != NO_ERROR) continue;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(link, ec);
        if (fs::exists(status) && !fs::is_symlink(status)) continue;  // the user's own program
        if (fs::is_symlink(status)) {
            const fs::path current = fs::read_symlink(link, ec);
            if (!ec && current.filename() != program.hostName && fs::exists(link, ec)) continue;
        }
        const fs::path host = FindHostProgram(program.hostName);
        if (host.empty()) {
            std::fprintf(stderr, "pm: %s is not installed: no %s beside %s; %s%s is missing\n", program.os2Name,
                         program.hostName, LibraryFolder().c_str(), os2Folder.c_str(), program.os2Name);
            continue;
        }
        if (fs::is_symlink(status) && fs::read_symlink(link, ec) == host) continue;
        if (!PlaceLink(link, host)) std::fprintf(stderr, "pm: cannot place %s%s\n", os2Folder.c_str(), program.os2Name);
    }
}

}  // namespace

void StartProgramsSetup() { AddPrefixSetupStep(&PlacePrograms); }

}  // namespace pm::dos
