// Decoding OS/2 and Windows bitmap files into surfaces: OS/2 1.x (12-byte
// info header, 3-byte palette entries) and 2.x (16 to 64 bytes, 4-byte
// entries) bitmaps, Windows bitmaps (40 bytes and later), bitmap arrays
// ("BA"), and icons and pointers ("IC", "CI", "PT", "CP").
//
// Every read is checked against the length of the data: a damaged file is
// refused with a message, never read past its end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "os2def.h"
#include "gpi/Surface.h"

namespace pm::gpi {

struct BitmapFacts {
    int cx = 0, cy = 0;
    int bitCount = 0;       // 1, 4, 8, 16, 24 or 32
    ULONG compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 4 RLE24 (3: Windows bit fields)
    ULONG cbFix = 0;        // size of the info header: 12 for 1.x
    int paletteSize = 0;    // entries read
    POINTL hotspot{0, 0};
    Pixel palette[2] = {0, 0};  // the two colours of a 1-bit bitmap
};

// Decodes a bitmap file or bitmap array (the device-independent entry, else
// the one for the largest screen, else the first) into opaque pels.
bool DecodeBitmap(std::span<const uint8_t> bytes, Surface* out, std::string* error, BitmapFacts* facts = nullptr);

// A single uncompressed bitmap file (type "BM", no array) open at fd,
// cbFile bytes long, read row by row: the headers and palette are read now,
// and row(y, dst) reads row y from the file when asked (0 at the bottom, cx
// pels, as DecodeBitmap gives it), from any thread, so the file's bytes are
// never held whole. fd must stay open while rows are read. False for any
// other data, including damaged bitmaps: DecodeBitmap then decodes or
// refuses them whole.
struct RowSource {
    int cx = 0, cy = 0;
    std::function<void(int y, Pixel* dst)> row;
    // Set when a row could not be read: the file was cut short after it
    // was checked, and the picture is to be refused.
    std::shared_ptr<std::atomic<bool>> failed;
};
bool BitmapFileRows(int fd, uint64_t cbFile, RowSource* out);

// An icon or pointer: its colours, where the screen shows through (alpha 0
// in image) and where the screen is inverted.
struct PointerImage {
    Surface image;                // cx x cy; alpha 0xFF opaque, 0 transparent
    std::vector<uint8_t> invert;  // cx * cy, 1 where the screen is inverted
    POINTL hotspot{0, 0};
    int bitCount = 1;  // of the colour part (1 for a mono pointer)
};

// Decodes an icon or pointer file, or an array of them (the entry nearest
// to cxWanted wide, colour before mono).
bool DecodePointer(std::span<const uint8_t> bytes, int cxWanted, PointerImage* out, std::string* error);

// Any picture the desktop can show, from a host file's bytes: bitmaps and
// bitmap arrays, icons and pointers (transparent parts are alpha 0), PNG
// and JPEG files (gpi/PictureDecode.h).
bool DecodePicture(std::span<const uint8_t> bytes, Surface* out, std::string* error);
// The same for a picture that is to be shown no larger than some size: it
// may be decoded smaller, but never below cxAtLeast x cyAtLeast. A JPEG is
// then decoded at a half, a quarter or an eighth of its size, which costs
// far less than decoding it whole and scaling it down.
bool DecodePictureAtLeast(std::span<const uint8_t> bytes, Surface* out, std::string* error, int cxAtLeast,
                          int cyAtLeast);
// The header check of a picture that is not a bitmap: whether the file
// starts as a PNG, JPEG, GIF, TIFF or WebP file whose header names a
// picture DecodePicture takes (its size within the limits). read(offset,
// to, n) reads n bytes of the file at offset, false when it cannot. Only
// headers are read (a JPEG's segments are walked to its frame header), so
// the pels may still be damaged, which only a decode finds. NotThisKind for
// any other file (a bitmap, an unknown format, BigTIFF); Bad, with the
// reason, for a header that is damaged or names a picture too large.
enum class HeaderCheck { NotThisKind, Good, Bad };
using PictureBytesAt = std::function<bool(uint64_t offset, void* to, size_t n)>;
HeaderCheck CheckPictureHeader(const PictureBytesAt& read, uint64_t cbFile, std::string* error);

// The size of a picture that DecodePicture can decode reduced (a JPEG), read
// from its header; false for any other picture and for a damaged header.
bool ReducibleSize(std::span<const uint8_t> bytes, int* cx, int* cy);

}  // namespace pm::gpi
