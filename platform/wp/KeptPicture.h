// The last picture the desktop showed, kept in the prefix's cache
// (cache/desktop-picture, owner-only) at the size it was shown, so that a
// background file that can no longer be shown (replaced by a picture the
// desktop cannot decode, damaged, removed) does not cost the user the
// picture they had: the desktop shows the kept one instead and says why.
// A kept picture also names the file it was decoded from, as that file was
// then, so that a start that finds the same file unchanged shows the kept
// pels without decoding the file again.
#pragma once

#include <optional>
#include <string>

#include "gpi/Surface.h"
#include "LockupPicture.h"

namespace pm::wp {

// The file a picture was decoded from (its host path) and its stamp then.
struct KeptSource {
    std::string file;
    FileStamp stamp;
    bool operator==(const KeptSource&) const = default;
};

// Replaces the kept picture (atomically); false, with the reason, when it
// cannot be written.
bool KeepPicture(const gpi::Surface& picture, const std::optional<KeptSource>& source, std::string* error);

// The kept picture scaled to cx x cy; nothing, with the reason, when there
// is none or its file is damaged (which is never read past its end).
std::optional<gpi::Surface> KeptPicture(int cx, int cy, std::string* why);

// The kept picture when it was decoded from that very file, unchanged since,
// at cx x cy; nothing otherwise.
std::optional<gpi::Surface> KeptPictureOf(const KeptSource& source, int cx, int cy);

}  // namespace pm::wp
