// PNG files of surfaces, through libpng. The file's first row is the top of
// the surface (the surface keeps its bottom row first).
#pragma once

#include <string>

#include "gpi/Surface.h"

namespace pm::display {

// How hard the encoder works: Small for files that are kept (screenshots),
// Fast for pictures handed on at once (the host desktop's copies): the
// fastest compression, one cheap filter, and no alpha channel for an
// opaque surface.
enum class PngEffort { Small, Fast };

// Writes atomically (a temporary file beside the target, flushed, renamed).
bool WritePng(const gpi::Surface& surface, const std::string& path, std::string* error,
              PngEffort effort = PngEffort::Small);
bool ReadPng(const std::string& path, gpi::Surface* out, std::string* error);

}  // namespace pm::display
