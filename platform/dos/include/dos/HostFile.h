// Opening a host file that someone else may have put at a path. A FIFO
// without a writer, or a device, would hold an ordinary open (or the first
// read) for ever, so the open never waits and only a regular file is taken:
// a FIFO, socket, device or folder is refused.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace pm::dos {

// What OpenRegularFile returns for a path that names no regular file.
constexpr int kNotARegularFile = -1;

// Opens path with flags (close-on-exec, no controlling terminal; without
// O_NONBLOCK the descriptor blocks again once it is known to be a file).
// Returns 0 with *fd (and *st, when given, the opened file's status), an
// errno value, or kNotARegularFile (*st then tells what it is). A file
// made (O_CREAT) gets createMode less the umask.
int OpenRegularFile(const std::filesystem::path& path, int flags, int* fd, struct stat* st = nullptr,
                    mode_t createMode = 0666);

// What a mode names, for a message: "a FIFO", "a socket", "a device", "a folder".
std::string KindOfFile(mode_t mode);

// Reads a whole regular file; false (and *error when given) when it cannot.
bool ReadRegularFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// When this process cannot open one more file because it has as many open
// as it may: "too many open files (at most N at once; see ulimit -n)".
// Empty otherwise. Said where a failure would else be blamed on what could
// not be opened (a font, a library).
std::string TooManyOpenFiles();

}  // namespace pm::dos
