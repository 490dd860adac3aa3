// A picture file decoded once for everyone who shows it at the same time:
// an installation hands the same new file to the desktop's loader and to
// the host desktop's hand-over, each on a thread of its own, and a photo
// is costly to decode. The first to ask decodes it; one who asks for the
// same file (the same stamp) while that decode runs waits for it and
// shares its pels. The decoded picture lives as long as someone holds it:
// it is not kept for later.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gpi/Surface.h"
#include "LockupPicture.h"

namespace pm::wp {

using PictureDecoder = std::function<std::optional<gpi::Surface>(std::string* why)>;

// The picture of the file with that stamp, at least cxAtLeast x cyAtLeast
// where the picture is that large (a decoder may reduce a photo while it
// decodes it): shared when another decode of the same file gives that,
// else made by decode (which asks for that size). Nothing, with the reason,
// when the decode fails; a decode of the same file that is running or
// failed fails the same way.
std::shared_ptr<const gpi::Surface> SharedDecode(const FileStamp& file, int cxAtLeast, int cyAtLeast,
                                                 const PictureDecoder& decode, std::string* why);

}  // namespace pm::wp
