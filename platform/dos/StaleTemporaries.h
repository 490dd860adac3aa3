// Temporary files and folders that a process makes and means to remove
// itself: the temporary file of an atomic replacement (".NAME.tmp..." beside
// the file it replaces) and the folders made in the system's temporary
// folders (<boot>:\OS2\TEMP, and those TMP and TEMP of the environment name).
// A process that is killed cannot remove them, so each process keeps a list
// of those it holds, <prefix>/run/<pid>.held, locked for as long as it lives;
// at start-up the platform removes what the lists of processes that are gone
// still name, and their lists. A live process's entries are left alone.
#pragma once

#include <filesystem>

namespace pm::dos {

// Records an entry this process has just made (a file or a folder).
void HoldTemporary(const std::filesystem::path& host);
// Forgets it: removed, or renamed into its place.
void ReleaseTemporary(const std::filesystem::path& host);

// Whether a folder made at this host path lies directly in one of the
// system's temporary folders.
bool InSystemTemporaryFolder(const std::filesystem::path& host);

// Removes what processes that are gone left behind; runs once per prefix in
// every process as a step of the prefix's layout, before the process takes
// its own list.
void SweepStaleTemporaries();

}  // namespace pm::dos
