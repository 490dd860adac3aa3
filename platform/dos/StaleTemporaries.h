// Temporary files and folders that a process makes and means to remove
// itself: the temporary file of an atomic replacement (".NAME.tmp..." beside
// the file it replaces) and the folders made in the system's temporary
// folders (<boot>:\OS2\TEMP, and those TMP and TEMP of the environment name).
// A process that is killed cannot remove them, so each process keeps a list
// of those it holds, <prefix>/run/<pid>.held, locked for as long as it lives;
// at start-up the platform removes what the lists of processes that are gone
// still name, and their lists. A live process's entries are left alone.
//
// An entry is listed before it is made, so a process killed between the
// two leaves nothing that no list names; once made, the list also records
// its device and inode. A list that a gone process left under this
// process's pid is cleared, the same way, before this process takes it
// over. A list is no order to delete: the sweep removes only what the
// system makes, each where it makes it and owned by the user: a regular
// file named as an atomic replacement's temporary of that list's process,
// or a folder directly in a system temporary folder (one never made, listed
// without an inode, only when empty). Anything else a list names is left
// and said on stderr.
#pragma once

#include <filesystem>
#include <string>

namespace pm::dos {

// Lists an entry this process is about to make (a file or a folder).
void HoldTemporary(const std::filesystem::path& host);
// Records the device and inode of a listed entry just made.
void ConfirmTemporary(const std::filesystem::path& host);
// Forgets it: removed, renamed into its place, or not made after all.
void ReleaseTemporary(const std::filesystem::path& host);

// The name of the temporary file that replaces target: ".NAME.tmp<pid>-<n>",
// beside it. Whether a file name is one of those of the process pid.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target, long pid, unsigned serial);
bool IsTemporaryNameOf(const std::string& name, long pid);

// Whether a folder made at this host path lies directly in one of the
// system's temporary folders.
bool InSystemTemporaryFolder(const std::filesystem::path& host);

// Removes what processes that are gone left behind; runs once per prefix in
// every process as a step of the prefix's layout, before the process takes
// its own list.
void SweepStaleTemporaries();

}  // namespace pm::dos
