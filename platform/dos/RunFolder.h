// The prefix's folder of running processes, <prefix>/run: what each live
// process keeps there (its list of temporary files, its rendezvous socket)
// is named by its pid. The folder is the user's own: it is made 0700, and
// one that is not a folder of ours with no access for anyone else (another
// owner, group or other bits, a symbolic link) is refused and left alone.
#pragma once

#include <filesystem>
#include <string>

namespace pm::dos {

// The folder's host path (not checked).
std::filesystem::path RunFolderPath();

// Makes the folder when it is missing and checks it; false, with the
// reason in *error, when it cannot be made or is not one to trust.
bool CheckRunFolder(std::string* error);

}  // namespace pm::dos
