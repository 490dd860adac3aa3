// Pictures in the host's common formats, through well-kept decoders: PNG
// (libpng) and JPEG (libjpeg-turbo). The desktop and the lockup screen show
// them beside OS/2 and Windows bitmaps (DecodePicture tries these when the
// bytes are not a bitmap).
//
// Damaged files are refused with a message: the decoders read only the
// bytes given, and a file cut short or with bad data is an error, not a
// picture with a grey tail.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gpi/Surface.h"

namespace pm::gpi {

// Whether the bytes start as a PNG or a JPEG file does.
bool LooksLikePng(std::span<const uint8_t> bytes);
bool LooksLikeJpeg(std::span<const uint8_t> bytes);

// Decode into a surface with row 0 at the bottom; PNG keeps its alpha
// (straight, not premultiplied), JPEG pels are opaque. Pictures over 32768
// pels a side or 64 M pels are refused before any pel is decoded.
bool DecodePng(std::span<const uint8_t> bytes, Surface* out, std::string* error);
bool DecodeJpeg(std::span<const uint8_t> bytes, Surface* out, std::string* error);

}  // namespace pm::gpi
