// The X root's picture made ahead while an installation copies a new
// picture onto the file the host desktop shows: the copy, its flush and the
// profile's writes take a while, and the root's picture is ready on the
// server when the hand-over comes, which then only shows it. It is shown
// only when the file in place is that copy of the file that was laid out,
// unchanged since (the same checks as the desktop's decode ahead), so a new
// picture never shows stale; otherwise the hand-over makes the picture from
// the file as it finds it. Plain bitmaps only, read by rows: a photo is
// decoded once, for the desktop and the host together, after the copy.
#pragma once

#include <filesystem>

#include "dos/AtomicFile.h"
#include "HostTools.h"

namespace pm::wp {

// From the replacement watcher (dos/AtomicFile.h), on the copying thread.
void HostReplacementStage(const std::filesystem::path& target, int content, dos::ReplaceStage stage);

// For the hand-over of target: the root's picture made ahead from the copy
// that stands there now, laid out under fit; null when there is none.
host::PreparedX11 TakePreparedRoot(const std::filesystem::path& target, host::HostFit fit);

}  // namespace pm::wp
