// The one table from host errno values to OS/2 return codes.
#pragma once

#include <filesystem>

#include "bsedos.h"

namespace pm::dos {

// The return code for a host error; ERROR_GEN_FAILURE for errors that have no
// closer OS/2 counterpart.
APIRET ErrorFromErrno(int err);

// As ErrorFromErrno, but a missing file whose directory is missing too is
// ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND, as OS/2 tells them.
APIRET ErrorFromErrnoForPath(int err, const std::filesystem::path& hostPath);

}  // namespace pm::dos
