// The lockup screen's picture: a picture file read whole, decoded by the
// graphics engine and scaled to fill the screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gpi/Surface.h"

namespace pm::wp {

// Reads the file at an OS/2 path and gives its picture at cx x cy; nothing,
// with the reason in *why, when the file is missing, larger than a picture
// may be (64 MiB), or not a picture the graphics engine decodes.
std::optional<gpi::Surface> LoadScreenPicture(std::string_view os2Path, int cx, int cy, std::string* why);

}  // namespace pm::wp
