// The desktop's background picture: read from its file, decoded by the
// graphics engine and kept once, scaled to the screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gpi/Surface.h"
#include "KeptPicture.h"
#include "pmwin.h"

namespace pm::wp {

// Reads the picture at an OS/2 path and gives it scaled to fill the screen;
// nothing, with the reason in *error, when the file cannot be read or is not
// a picture the graphics engine decodes. The shown picture is not changed.
std::optional<gpi::Surface> ReadBackground(std::string_view os2Path, std::string* error);
// Shows a picture that ReadBackground gave in place of the old one, and
// keeps a copy for when its file cannot be shown (KeptPicture.h) unless it
// is that copy; source names the file it was decoded from, when known.
void SetBackground(gpi::Surface picture, bool keep = true, std::optional<KeptSource> source = std::nullopt);

// The header check of the picture at an OS/2 path, which reads no pels:
// *fLater is true when the picture can be taken without decoding it now,
// so that the desktop decodes it on its own time: an uncompressed bitmap
// whose headers and pels lie wholly within the file, or a PNG, JPEG, GIF,
// TIFF or WebP file with a good header. False, with the reason in *error,
// when the file is missing, its bitmap runs past its end or its header is
// bad; *fLater is false (and the result true) for any other picture (other
// bitmaps, icons), which the caller decodes at once.
bool CheckBackgroundHeader(std::string_view os2Path, bool* fLater, std::string* error);

// Drops the picture: the desktop shows its colour.
void ClearBackground();

// The kept picture, or null when there is none.
const gpi::Surface* BackgroundPicture();

// Paints part of the desktop window (rclPaint, window coordinates): the
// desktop colour, with the picture over it.
void PaintBackground(HPS hps, const RECTL& rclPaint, const RECTL& rclWindow);

}  // namespace pm::wp
