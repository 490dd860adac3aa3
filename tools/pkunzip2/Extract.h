// Unpacking an untrusted ZIP archive into a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pkunzip2 {

// Exit codes of the program.
enum Status : int {
    kOk = 0,
    kUsage = 1,           // bad arguments, or a path OS/2 cannot name
    kDamaged = 2,         // not a ZIP archive, or damaged (bad header, bad data, CRC)
    kNoArchive = 3,       // the archive does not exist or cannot be read
    kUnsafeEntry = 4,     // an entry would leave the target folder or is no plain file
    kTooLarge = 5,        // the contents exceed the size or compression-ratio bound
    kExists = 6,          // a file exists and -o was not given
    kWriteFailed = 7,     // the target folder or a file cannot be written
    kTooManyEntries = 8,  // the archive holds more entries than the bound
};

// Bounds on what one archive may unpack to.
struct Limits {
    uint64_t maxTotal = 256ull << 20;   // bytes over all entries
    uint64_t ratioFloor = 16ull << 20;  // up to this many bytes the ratio is not checked
    uint64_t maxRatio = 200;            // unpacked bytes per archive byte beyond the floor
    uint64_t maxEntries = 65536;        // files and folders in one archive
};

// The bytes an archive of this size may unpack to.
uint64_t AllowedOutput(uint64_t archiveSize, const Limits& limits);

// Unpacks the regular files of the archive into the folder (created when
// missing), keeping their relative folders. Every entry is checked before
// anything is written; the files are unpacked into a hidden folder inside
// the target and moved into place only when all of them unpacked within the
// bounds, so a refused archive leaves the target as it was; a move that
// fails takes back the ones before it. The work grows with the number of
// entries and the length of their names, not with their square. The message
// of a failure goes to stderr.
Status Extract(const std::filesystem::path& archive, const std::filesystem::path& target, bool overwrite,
               const Limits& limits = {});

}  // namespace pkunzip2
