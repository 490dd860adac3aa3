// OS/2 file attributes as host facts, in one place:
//   read-only  the owner has no write permission
//   hidden     the name starts with '.', or FILE_HIDDEN in the xattr user.os2.attr
//   system     FILE_SYSTEM in the xattr user.os2.attr
//   archived   FILE_ARCHIVED in user.os2.attr; a file without the xattr is archived
//   directory  a host directory
// The xattr holds the OS/2 attribute bits as a decimal number ("6" = hidden + system).
#pragma once

#include <sys/stat.h>

#include <filesystem>

#include "bsedos.h"

namespace pm::dos {

inline constexpr const char* kAttrXattr = "user.os2.attr";

ULONG FileAttributes(const std::filesystem::path& host, const struct stat& st);

// The bits the name and the mode tell alone, before the xattr is read:
// hidden for a dot name, read-only, directory.
ULONG HostAttributes(const char* name, mode_t mode);

// The same as FileAttributes for the entry `name` of the open directory dirFd (whose host path
// is dir), with `mode` from its stat. The xattr is read relative to the
// directory where the host allows it, so the name is looked up once instead
// of walking the whole path for every entry of a search.
ULONG FileAttributesAt(int dirFd, const std::filesystem::path& dir, const char* name, mode_t mode);

// What FileAttributesAt gives for an entry known to have no xattr.
ULONG PlainAttributes(const char* name, mode_t mode);

// Whether the entry `name` of the open directory dirFd holds the attribute
// xattr at all.
bool HasAttributeXattrAt(int dirFd, const std::filesystem::path& dir, const char* name);

// Stores the hidden, system and archived bits in the xattr and the read-only
// bit in the permissions. Returns 0 or an errno value.
int SetFileAttributes(const std::filesystem::path& host, ULONG attributes);

}  // namespace pm::dos
