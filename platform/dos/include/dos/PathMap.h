// The one place where OS/2 paths and host paths meet.
//
// An OS/2 path has an optional drive letter, backslashes or slashes between
// its components, and is absolute or relative to the current directory. Each
// drive is a host folder (see Prefix.h). Names are looked up without regard
// to letter case and keep the case they are stored with; a name that does not
// exist yet keeps the case it was given.
//
// Names are translated between the host's bytes (UTF-8 as a rule) and the
// system's code page here and nowhere else: a character the code page has is
// that character; any other byte becomes '#' and two hex digits ("#E6"), so
// that every host name has an OS/2 form that maps back to the same file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "bsedos.h"

namespace pm::dos {

enum MapFlags : unsigned {
    kMapDefault = 0,
    // The last component may hold the wildcards * and ? (a search pattern);
    // it is then left as given, in the code page, and not looked up.
    kMapPattern = 1,
};

// OS/2 path to host path. Returns NO_ERROR, or ERROR_INVALID_DRIVE (no such
// drive), ERROR_INVALID_NAME (a character OS/2 does not allow in a name),
// ERROR_FILENAME_EXCED_RANGE (a component or the whole path too long for
// OS/2), ERROR_BAD_PATHNAME (a network path).
APIRET MapToHost(std::string_view os2Path, std::filesystem::path& hostPath, unsigned flags = kMapDefault);

// Host path (absolute or relative to the host's working directory) to the
// fully qualified OS/2 path through the drive that maps it most closely.
// ERROR_PATH_NOT_FOUND when no drive maps it, ERROR_INVALID_NAME when one of
// its names cannot be written in OS/2 (a backslash, a control character...),
// ERROR_FILENAME_EXCED_RANGE when it is too long for OS/2.
APIRET MapToOs2(const std::filesystem::path& hostPath, std::string& os2Path);

// A search pattern (a folder and a last name that may hold * and ?): the
// host folder to search and the pattern of its last name in the code page, to match the OS/2 forms of the folder's names
// (a name without wildcards becomes the OS/2 form of the file it names).
APIRET MapSearchToHost(std::string_view os2Spec, std::filesystem::path& hostDir, std::string& os2Pattern);

// One host name in OS/2's form: the characters of the code page as they are,
// every other byte (a character the code page lacks, a byte that is not
// UTF-8) as "#HH", and a '#' that would read as such an escape as "#23".
// False when the name holds a character OS/2 does not allow in a name.
bool HostNameToOs2(std::string_view hostName, std::string* os2Name);

// One OS/2 name as host bytes: the reverse of HostNameToOs2, for any name
// OS/2 allows ("#HH" stands for the byte 0xHH only for bytes from 0x80 up
// and for '#' itself; any other '#' is a plain '#').
std::string Os2NameToHost(std::string_view os2Name);

// Any host text (an argument, a line) in OS/2's form by the same rule as a
// name, refusing nothing; Os2NameToHost turns it back into the same bytes.
std::string HostTextToOs2(std::string_view hostText);

// Whether a name stored on the host is the OS/2 name, without regard to case.
bool HostNameMatches(std::string_view hostName, std::string_view os2Name);

// The OS/2 form of the process's current directory (the host's working
// directory seen through its drive), e.g. "Z:\home\user".
std::string CurrentDirectory();

// The drive of the current directory, 'A'..'Z'.
char CurrentDrive();

// Compares two names the way OS/2 does: without regard to letter case, for
// the letters of the code page too (e-acute matches E-acute).
bool SameName(std::string_view a, std::string_view b);

// The name in one letter case, so that SameName(a, b) holds exactly when
// FoldedName(a) == FoldedName(b): a key for hashing names as OS/2 compares them.
std::string FoldedName(std::string_view name);

// True for a character that OS/2 does not allow in a file name.
bool IsBadNameChar(char c);

}  // namespace pm::dos
