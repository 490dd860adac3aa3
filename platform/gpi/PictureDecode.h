// Pictures in the host's common formats, through well-kept decoders: PNG
// (libpng), JPEG (libjpeg-turbo), GIF (giflib; the first picture of an
// animation), TIFF (libtiff; the first page, any compression it reads,
// strips or tiles) and WebP (libwebp; lossy, lossless, with alpha). The desktop and the lockup screen show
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

// Whether the bytes start as a file of that format does.
bool LooksLikePng(std::span<const uint8_t> bytes);
bool LooksLikeJpeg(std::span<const uint8_t> bytes);
bool LooksLikeGif(std::span<const uint8_t> bytes);
bool LooksLikeTiff(std::span<const uint8_t> bytes);
bool LooksLikeWebp(std::span<const uint8_t> bytes);

// Decode into a surface with row 0 at the bottom; PNG keeps its alpha
// (straight, not premultiplied), JPEG pels are opaque. Pictures over 32768
// pels a side or 64 M pels are refused before any pel is decoded
// (PictureLimits.h).
bool DecodePng(std::span<const uint8_t> bytes, Surface* out, std::string* error);
bool DecodeJpeg(std::span<const uint8_t> bytes, Surface* out, std::string* error);
// A JPEG at a half, a quarter or an eighth of its size: the largest
// reduction that stays at least cxAtLeast x cyAtLeast (0 x 0: its own size).
bool DecodeJpegAtLeast(std::span<const uint8_t> bytes, Surface* out, std::string* error, int cxAtLeast, int cyAtLeast);
// A JPEG's size from its header; false when the header cannot be read.
bool JpegSize(std::span<const uint8_t> bytes, int* cx, int* cy);
// GIF, TIFF and WebP keep their transparency as alpha (straight).
bool DecodeGif(std::span<const uint8_t> bytes, Surface* out, std::string* error);
bool DecodeTiff(std::span<const uint8_t> bytes, Surface* out, std::string* error);
bool DecodeWebp(std::span<const uint8_t> bytes, Surface* out, std::string* error);

}  // namespace pm::gpi
