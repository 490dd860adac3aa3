// The notes a directory search keeps of the folders it found plain: "every
// regular file or directory in this folder whose change time lies before
// this time has plain attributes" (those of a file without the attribute
// xattr). A later search reads the attribute xattr only of the entries
// changed since.
//
// The note holds for good, because nothing gives an entry an xattr, or
// moves or links an entry into the folder, without setting that entry's
// change time to the time of the change, and the change time comes with
// each entry's stat anyway. A search writes the note only after reading
// every entry's xattr, with the time it began, so an xattr set while it ran
// has a change time after the note's. Notes are kept only on local file
// systems, whose change times come from this host's clock. A note is bound
// to the boot it was made in (the host's boot id): one of another boot is
// not trusted. A note ahead of the clock (written while the clock was
// ahead, and it was set back since) is removed when it is read: kept, it
// would be trusted again once the clock passed it, and speak for entries
// changed in between.
//
// The notes live in the prefix (<prefix>/cache/folder-notes/), never in the
// folders searched: listing a folder writes nothing into it. A note names
// its folder by path, device, inode and birth time, so it never speaks for
// another folder, also one that took over an inode or a device number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pm::dos {

struct NoteTime {
    int64_t sec = 0;
    int64_t nsec = 0;
    bool operator<(const NoteTime& o) const { return sec != o.sec ? sec < o.sec : nsec < o.nsec; }
};

// The host's clock as the file systems stamp change times.
NoteTime CoarseNow();

// Whether the open folder dirFd (host path dir) can have a note at all.
bool KeepsNotes(int dirFd);

std::optional<NoteTime> ReadFolderNote(int dirFd, const std::filesystem::path& dir);
// Best effort: a note that cannot be written leaves the next search to read
// every xattr again.
void WriteFolderNote(int dirFd, const std::filesystem::path& dir, NoteTime t);
void RemoveFolderNote(int dirFd, const std::filesystem::path& dir);

// Folders of fewer entries get no note: they are searched fast enough
// without, and so the notes stay few (none is left of every short-lived
// folder). Tests lower it.
size_t NotedFolderMinimum();
void SetNotedFolderMinimumForTesting(size_t entries);

// Tests stand for another boot of the host (empty: this one's again).
void SetBootIdForTesting(const std::string& id);

// Where the note of a folder is kept (tests look at it).
std::filesystem::path FolderNoteFile(const std::filesystem::path& dir);

}  // namespace pm::dos
