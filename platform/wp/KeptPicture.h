// The last picture the desktop showed, kept in the prefix's cache
// (cache/desktop-picture, owner-only) at the size it was shown, so that a
// background file that can no longer be shown (replaced by a picture the
// desktop cannot decode, damaged, removed) does not cost the user the
// picture they had: the desktop shows the kept one instead and says why.
#pragma once

#include <optional>
#include <string>

#include "gpi/Surface.h"

namespace pm::wp {

// Replaces the kept picture (atomically); false, with the reason, when it
// cannot be written.
bool KeepPicture(const gpi::Surface& picture, std::string* error);

// The kept picture scaled to cx x cy; nothing, with the reason, when there
// is none or its file is damaged (which is never read past its end).
std::optional<gpi::Surface> KeptPicture(int cx, int cy, std::string* why);

}  // namespace pm::wp
