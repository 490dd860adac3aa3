// PKUNZIP2 -o ARCHIVE TARGETDIR
//
// Unpacks the plain files of a ZIP archive into a folder. Both paths are
// OS/2 paths (mapped to the host through the platform's drives); the folder
// may end in a backslash. -o overwrites files that exist; without it an
// existing file stops the run before anything is written. Exit codes are
// listed in Extract.h and docs/install.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos/PathMap.h"
#include "pkunzip2/Extract.h"

namespace {

int Usage() {
    std::fprintf(stderr, "PKUNZIP2: usage: PKUNZIP2 [-o] ARCHIVE TARGETDIR\n");
    return pkunzip2::kUsage;
}

bool IsSwitch(const char* arg) { return (arg[0] == '-' || arg[0] == '/') && arg[1] && !arg[2]; }

}  // namespace

int main(int argc, char** argv) {
    // The ZIP reader turns every entry's DOS time into host time; with TZ
    // unset the C library looks at /etc/localtime again at each of them.
    ::setenv("TZ", ":/etc/localtime", 0);
    bool overwrite = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (IsSwitch(arg) && (arg[1] == 'o' || arg[1] == 'O'))
            overwrite = true;
        else if (IsSwitch(arg) && paths.empty())
            return Usage();
        else
            paths.emplace_back(arg);
    }
    if (paths.size() != 2) return Usage();

    std::string dir = paths[1];
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') && dir[dir.size() - 2] != ':') dir.pop_back();
    std::filesystem::path archive, target;
    if (pm::dos::MapToHost(paths[0], archive) != NO_ERROR) {
        std::fprintf(stderr, "PKUNZIP2: %s: not a valid path\n", paths[0].c_str());
        return pkunzip2::kNoArchive;
    }
    if (pm::dos::MapToHost(dir, target) != NO_ERROR) {
        std::fprintf(stderr, "PKUNZIP2: %s: not a valid path\n", paths[1].c_str());
        return pkunzip2::kWriteFailed;
    }
    return pkunzip2::Extract(archive, target, overwrite);
}
