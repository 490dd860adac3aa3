// Pictures that fill the screen (the desktop's background, the lockup
// screen): a picture file read whole, decoded by the graphics engine and
// scaled to the screen; and the stamp that tells whether the file changed.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gpi/Surface.h"

namespace pm::wp {

// No screen picture needs more, and a bad path (a device, a huge file) must
// not take the memory.
inline constexpr uintmax_t kMaxPictureBytes = uintmax_t(64) << 20;

// Reads the file at an OS/2 path and gives its picture at cx x cy; nothing,
// with the reason in *why, when the file is missing, larger than a picture
// may be, or not a picture the graphics engine decodes.
std::optional<gpi::Surface> LoadScreenPicture(std::string_view os2Path, int cx, int cy, std::string* why);
// The same for a file open for reading (fd stays open).
std::optional<gpi::Surface> LoadScreenPictureFrom(int fd, int cx, int cy, std::string* why);

// What a file is at a moment: which file the path names and when it was
// last written. A copy renamed over the file, or new content written into
// it, gives another stamp.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool exists = false;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(std::string_view os2Path);
FileStamp StampOf(const struct stat& st);

}  // namespace pm::wp
