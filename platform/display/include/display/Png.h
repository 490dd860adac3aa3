// PNG files of surfaces, through libpng. The file's first row is the top of
// the surface (the surface keeps its bottom row first).
#pragma once

#include <string>

#include "gpi/Surface.h"

namespace pm::display {

// Writes atomically (a temporary file beside the target, flushed, renamed).
bool WritePng(const gpi::Surface& surface, const std::string& path, std::string* error);
bool ReadPng(const std::string& path, gpi::Surface* out, std::string* error);

}  // namespace pm::display
