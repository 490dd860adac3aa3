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

// Stores the hidden, system and archived bits in the xattr and the read-only
// bit in the permissions. Returns 0 or an errno value.
int SetFileAttributes(const std::filesystem::path& host, ULONG attributes);

}  // namespace pm::dos
