/*
 * Turns the bytes of a picture into a Surface, and an icon or pointer into an image with a map of
 * inverting pels. DecodePictureAtLeast chooses a decoder by signature; bitmaps reach DecodeOne
 * through DecodeBitmap, icons and pointers through DecodePointerAt, and for a bitmap array
 * ReadArray first lists the entries to choose from. ParseHeader must succeed before a palette or
 * pel reader runs, since those rely on the sizes, masks and palette bounds it has checked.
 * BitmapFileRows is a second way in: it leaves the pels in the file and hands out a function that
 * reads one row at a time.
 */
#include "gpi/BitmapDecode.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <bit>
#include <cstdlib>
#include <memory>

#include "PictureDecode.h"

namespace pm::gpi {
namespace {

constexpr int64_t kMaxSide = 32768;
// 64 Mi pels, so 8192 x 8192 just passes. The longer info headers are also held to kMaxSide; a
// 12-byte header, whose sides end at 65535, is held to this area alone.
constexpr uint64_t kMaxPels = uint64_t(64) << 20;
constexpr int kMaxArrayEntries = 256;

// Returns false so that a caller can refuse and explain in one return statement; error may be
// null.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The data, with reads that are checked by the caller through Has().
struct Bytes {
    std::span<const uint8_t> d;
    // Subtracts instead of adding off and n, so a huge offset or length from the file cannot wrap
    // round and pass.
    bool Has(uint64_t off, uint64_t n) const { return off <= d.size() && n <= d.size() - off; }
    uint8_t U8(size_t o) const { return d[o]; }
    uint16_t U16(size_t o) const { return uint16_t(d[o] | (d[o + 1] << 8)); }
    uint32_t U32(size_t o) const {
        return uint32_t(d[o]) | (uint32_t(d[o + 1]) << 8) | (uint32_t(d[o + 2]) << 16) | (uint32_t(d[o + 3]) << 24);
    }
    // Checks the bounds itself, unlike U8, U16 and U32, so it may be asked about an offset past
    // the end and then answers false.
    bool TypeIs(size_t o, const char* t) const {
        return Has(o, 2) && d[o] == uint8_t(t[0]) && d[o + 1] == uint8_t(t[1]);
    }
};

// A file header with its info header and palette position.
struct Header {
    size_t at = 0;
    char type[3] = {0, 0, 0};
    POINTL hotspot{0, 0};
    // Counted from the start of the whole data, not from this header, which matters inside a
    // bitmap array. Zero means the pels follow the palette.
    uint32_t offBits = 0;
    uint32_t cbFix = 0;
    int cx = 0, cy = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t cbImage = 0;
    size_t paletteAt = 0;
    // 3 bytes after a 12-byte info header, 4 after the longer ones.
    size_t entrySize = 4;
    int paletteCount = 0;
    size_t end = 0;  // first byte after the palette
    uint32_t masks[3] = {0, 0, 0};
    int maskShift[3] = {0, 0, 0};  // the lowest bit of each mask
    int maskBits[3] = {0, 0, 0};   // and its width
};

// The colour masks of a 16- or 32-bit pel (red, green, blue) are each one
// run of set bits inside the pel, and no two share a bit. Each mask is
// measured by counting bits, never by shifting, so a mask as wide as the
// pel is measured like any other.
bool MeasureMasks(Header* h, std::string* error) {
    static const char* const kNames[3] = {"red", "green", "blue"};
    // 64 bits wide, because for a 32-bit pel this is 2^32, which a 32-bit value cannot hold.
    const uint64_t pelBits = uint64_t(1) << h->bitCount;
    for (int i = 0; i < 3; ++i) {
        const uint32_t mask = h->masks[i];
        const std::string what = std::string("the ") + kNames[i] + " mask";
        if (mask == 0) return Fail(error, what + " is empty");
        if (uint64_t(mask) >= pelBits)
            return Fail(error, what + " is wider than a pel of " + std::to_string(h->bitCount) + " bits");
        // Mask 0x7C00 has 10 zero bits below it, and shifted down it is 0x1F, so shift is 10 and
        // bits is 5. A mask of 0x5 gives a run of 1 but 2 set bits, and the comparison below
        // refuses it.
        const int shift = std::countr_zero(mask);
        const int bits = std::countr_one(mask >> shift);
        if (std::popcount(mask) != bits) return Fail(error, what + " is not one run of bits");
        h->maskShift[i] = shift;
        h->maskBits[i] = bits;
    }
    if ((h->masks[0] & h->masks[1]) || (h->masks[0] & h->masks[2]) || (h->masks[1] & h->masks[2]))
        return Fail(error, "the colour masks overlap");
    return true;
}

bool ParseHeader(const Bytes& b, size_t at, Header* h, std::string* error) {
    // 14 bytes of file header and the 4-byte length that opens the info header; the rest is
    // checked once that length is known.
    if (!b.Has(at, 18)) return Fail(error, "the file header is cut short");
    h->at = at;
    h->type[0] = char(b.U8(at));
    h->type[1] = char(b.U8(at + 1));
    h->hotspot = POINTL{int16_t(b.U16(at + 6)), int16_t(b.U16(at + 8))};
    h->offBits = b.U32(at + 10);
    h->cbFix = b.U32(at + 14);
    const size_t info = at + 14;
    uint32_t planes = 0;
    // The short header has unsigned 16-bit sides and no compression or palette count, so those
    // keep the zeros of a fresh Header.
    if (h->cbFix == 12) {
        if (!b.Has(info, 12)) return Fail(error, "the info header is cut short");
        h->cx = b.U16(info + 4);
        h->cy = b.U16(info + 6);
        planes = b.U16(info + 8);
        h->bitCount = b.U16(info + 10);
        h->entrySize = 3;
    } else if ((h->cbFix >= 16 && h->cbFix <= 64) || h->cbFix == 108 || h->cbFix == 124) {
        if (!b.Has(info, h->cbFix)) return Fail(error, "the info header is cut short");
        // Held in 64 bits so that negating the lowest 32-bit height does not overflow.
        int64_t cx = int32_t(b.U32(info + 4)), cy = int32_t(b.U32(info + 8));
        // A negative height marks rows stored top first, but only from a 40-byte header on; in a
        // shorter one it falls to the size check below and is refused.
        if (cy < 0 && h->cbFix >= 40) {
            h->topDown = true;
            cy = -cy;
        }
        if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide)
            return Fail(error, "the size " + std::to_string(cx) + " x " + std::to_string(cy) + " is not a picture's");
        h->cx = int(cx);
        h->cy = int(cy);
        planes = b.U16(info + 12);
        h->bitCount = b.U16(info + 14);
        // A header may stop after any field from the bit count on, so each later field is read
        // only when cbFix covers it and is otherwise taken as zero.
        h->compression = h->cbFix >= 20 ? b.U32(info + 16) : 0;
        h->cbImage = h->cbFix >= 24 ? b.U32(info + 20) : 0;
        uint32_t used = h->cbFix >= 36 ? b.U32(info + 32) : 0;
        // Clamped to what the pel can index: 300 entries at 8 bits become 256, while 10 entries at
        // 4 bits stay 10.
        if (h->bitCount <= 8 && used > 0) h->paletteCount = int(std::min<uint32_t>(used, 1u << h->bitCount));
        h->entrySize = 4;
        // These headers hold the masks in their own fields. They count only with compression 3;
        // other 16- and 32-bit bitmaps get fixed masks further down.
        if (h->cbFix >= 52)
            for (int i = 0; i < 3; ++i) h->masks[i] = b.U32(info + 40 + 4 * size_t(i));
    } else {
        return Fail(error, "an info header of " + std::to_string(h->cbFix) + " bytes is not a bitmap's");
    }
    // Repeats the zero test for the 12-byte header, which has had none yet, and limits the area
    // for both kinds. The product is taken in 64 bits.
    if (h->cx <= 0 || h->cy <= 0 || uint64_t(h->cx) * uint64_t(h->cy) > kMaxPels)
        return Fail(error, "the size " + std::to_string(h->cx) + " x " + std::to_string(h->cy) + " is not a picture's");
    if (planes != 1) return Fail(error, std::to_string(planes) + " colour planes are not supported");
    switch (h->bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return Fail(error, std::to_string(h->bitCount) + " bits per pel is not a bitmap's");
    }
    // No count given means a full palette: 2, 16 or 256 entries.
    if (h->bitCount <= 8 && h->paletteCount == 0) h->paletteCount = 1 << h->bitCount;
    h->paletteAt = info + h->cbFix;
    switch (h->compression) {
    case 0: break;
    case 1:
        if (h->bitCount != 8) return Fail(error, "RLE8 compression needs 8 bits per pel");
        break;
    case 2:
        if (h->bitCount != 4) return Fail(error, "RLE4 compression needs 4 bits per pel");
        break;
    // The number 3 has two meanings, told apart by the pel size: bit fields at 16 or 32 bits,
    // Huffman 1D at the others.
    case 3:
        if (h->bitCount == 16 || h->bitCount == 32) {
            // Windows bit fields: the masks follow a 40-byte header.
            if (h->cbFix == 40) {
                if (!b.Has(h->paletteAt, 12)) return Fail(error, "the colour masks are cut short");
                for (int i = 0; i < 3; ++i) h->masks[i] = b.U32(h->paletteAt + 4 * size_t(i));
                // The palette position, and with it h->end, moves past the three masks; without
                // this, pels located by h->end would start 12 bytes early.
                h->paletteAt += 12;
            }
            break;
        }
        return Fail(error, "Huffman 1D compression is not supported");
    case 4:
        if (h->bitCount != 24) return Fail(error, "RLE24 compression needs 24 bits per pel");
        break;
    default: return Fail(error, "compression " + std::to_string(h->compression) + " is not supported");
    }
    // Without bit fields a 16-bit pel is 5-5-5 with its top bit unused, and a 32-bit pel is 8-8-8
    // with its top byte unused. Setting masks here lets Channel serve both cases.
    if (h->bitCount == 16 && h->compression != 3) {
        h->masks[0] = 0x7C00;
        h->masks[1] = 0x03E0;
        h->masks[2] = 0x001F;
    } else if (h->bitCount == 32 && h->compression != 3) {
        h->masks[0] = 0xFF0000;
        h->masks[1] = 0x00FF00;
        h->masks[2] = 0x0000FF;
    }
    // Must come after the masks are final, since Channel depends on the shifts and widths measured
    // here.
    if ((h->bitCount == 16 || h->bitCount == 32) && !MeasureMasks(h, error)) return false;
    if (!b.Has(h->paletteAt, uint64_t(h->paletteCount) * h->entrySize))
        return Fail(error, "the palette runs past the end of the file");
    // Also the place where DecodePointerAt looks for the colour header that follows a pointer's
    // masks.
    h->end = h->paletteAt + size_t(h->paletteCount) * h->entrySize;
    return true;
}

// The result has 256 entries whatever the file holds, those not given being opaque black, so an
// index of up to 8 bits needs no range check. An entry is stored blue, green, red; a fourth byte
// is ignored.
std::vector<Pixel> ReadPalette(const Bytes& b, const Header& h) {
    std::vector<Pixel> pal(256, 0xFF000000u);
    for (int i = 0; i < h.paletteCount; ++i) {
        size_t o = h.paletteAt + size_t(i) * h.entrySize;
        pal[size_t(i)] = 0xFF000000u | (uint32_t(b.U8(o + 2)) << 16) | (uint32_t(b.U8(o + 1)) << 8) | b.U8(o);
    }
    return pal;
}

// Channel i of a bit-field pel, widened or narrowed to 8 bits.
uint32_t Channel(uint32_t v, const Header& h, int i) {
    const int bits = h.maskBits[i];
    const uint32_t c = (v & h.masks[i]) >> h.maskShift[i];
    // A wide channel loses its low bits: 1023 of 10 bits becomes 255.
    if (bits >= 8) return c >> (bits - 8);
    const uint32_t top = (uint32_t(1) << bits) - 1;
    // Scales with rounding, so that the full value gives exactly 255. For 5 bits top is 31, and 16
    // becomes (4080 + 15) / 31 = 132.
    return (c * 255 + (top >> 1)) / top;
}

size_t DataStart(const Header& h) { return h.offBits != 0 ? size_t(h.offBits) : h.end; }

// Bytes of a stored row, padded to a multiple of 4. Ten pels of 24 bits are 240 bits, (240 + 31) /
// 32 = 8 words, so 32 bytes of which 30 are used.
uint64_t Stride(const Header& h) { return ((uint64_t(h.cx) * uint64_t(h.bitCount) + 31) / 32) * 4; }

// One row of an uncompressed bitmap as the file stores it (fileRow 0 first);
// the caller has checked that the pels lie within the data.
void DecodeRowAt(const Header& h, const std::vector<Pixel>& pal, const uint8_t* src, Pixel* dst) {
    // One loop per format, so that the loop over a large row does not
    // decide the format at every pel.
    switch (h.bitCount) {
    case 1:
        // The leftmost pel is the highest bit of its byte.
        for (int x = 0; x < h.cx; ++x) dst[x] = pal[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        // Even pels are in the high half of the byte, odd ones in the low half.
        for (int x = 0; x < h.cx; ++x) dst[x] = pal[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        break;
    case 8:
        for (int x = 0; x < h.cx; ++x) dst[x] = pal[src[x]];
        break;
    case 24:
        for (int x = 0; x < h.cx; ++x, src += 3)
            dst[x] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
        break;
    case 16:
        for (int x = 0; x < h.cx; ++x) {
            const uint32_t v = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
            dst[x] = 0xFF000000u | (Channel(v, h, 0) << 16) | (Channel(v, h, 1) << 8) | Channel(v, h, 2);
        }
        break;
    case 32:
        for (int x = 0; x < h.cx; ++x) {
            const uint32_t v = uint32_t(src[4 * x]) | (uint32_t(src[4 * x + 1]) << 8) |
                               (uint32_t(src[4 * x + 2]) << 16) | (uint32_t(src[4 * x + 3]) << 24);
            dst[x] = 0xFF000000u | (Channel(v, h, 0) << 16) | (Channel(v, h, 1) << 8) | Channel(v, h, 2);
        }
        break;
    }
}

// Works out where the row lies but does not check it; DecodeUncompressed has checked all rows at
// once.
void DecodeRow(const Bytes& b, const Header& h, const std::vector<Pixel>& pal, int fileRow, Pixel* dst) {
    DecodeRowAt(h, pal, b.d.data() + DataStart(h) + size_t(Stride(h)) * size_t(fileRow), dst);
}

bool DecodeUncompressed(const Bytes& b, const Header& h, const std::vector<Pixel>& pal, Surface* out,
                        std::string* error) {
    if (!b.Has(DataStart(h), Stride(h) * uint64_t(h.cy))) return Fail(error, "the pels run past the end of the file");
    // Row 0 of a Surface is the bottom one, which is also the order of an ordinary bitmap file. A
    // top-down file is turned over: with 3 rows, file row 0 goes to row 2.
    for (int fileRow = 0; fileRow < h.cy; ++fileRow)
        DecodeRow(b, h, pal, fileRow, out->Row(h.topDown ? h.cy - 1 - fileRow : fileRow));
    return true;
}

// RLE8, RLE4 and RLE24: runs of one value and literal runs, with escapes for
// end of line, end of picture and a jump. A run past the end of its row or a
// literal past the end of the data damages the picture.
bool DecodeRle(const Bytes& b, const Header& h, const std::vector<Pixel>& pal, Surface* out, std::string* error) {
    size_t pos = DataStart(h);
    // From here on pos never exceeds end, so end - pos, which is unsigned, cannot wrap. Each step
    // below checks the bytes left before moving on.
    if (pos > b.d.size()) return Fail(error, "the pels start past the end of the file");
    size_t end = b.d.size();
    // The stated size of the pels is believed only when it fits in the data; otherwise the rest of
    // the data is taken.
    if (h.cbImage != 0 && b.Has(pos, h.cbImage)) end = pos + h.cbImage;
    const int kind = int(h.compression);  // 1 RLE8, 2 RLE4, 4 RLE24
    int x = 0, y = 0;
    // Writes one pel and steps right. It tests the position before writing, so x may rest at cx
    // after a full row, and y beyond the last row does harm only if a pel follows. Here y counts
    // rows in file order.
    auto put = [&](Pixel p) {
        if (x >= h.cx || y >= h.cy) return false;
        out->Row(h.topDown ? h.cy - 1 - y : y)[x++] = p;
        return true;
    };
    auto rgbAt = [&](size_t o) {
        return 0xFF000000u | (uint32_t(b.U8(o + 2)) << 16) | (uint32_t(b.U8(o + 1)) << 8) | b.U8(o);
    };
    const std::string overrun = "a run goes past the end of its row";
    for (;;) {
        if (end - pos < 2) {
            // Some writers leave out the final end-of-picture mark.
            if (y >= h.cy - 1) return true;
            return Fail(error, "the compressed pels end early");
        }
        const unsigned n = b.U8(pos);
        if (n > 0) {
            // An RLE24 run is a count and three colour bytes; the other two kinds have a count and
            // one byte.
            if (kind == 4) {
                if (end - pos < 4) return Fail(error, "the compressed pels end early");
                Pixel p = rgbAt(pos + 1);
                pos += 4;
                for (unsigned i = 0; i < n; ++i)
                    if (!put(p)) return Fail(error, overrun);
            } else {
                const unsigned v = b.U8(pos + 1);
                pos += 2;
                for (unsigned i = 0; i < n; ++i) {
                    // An RLE4 run alternates the two halves of its byte: count 5 with 0x3A gives
                    // 3, A, 3, A, 3.
                    unsigned index = kind == 1 ? v : ((i & 1) ? (v & 0xF) : (v >> 4));
                    if (!put(pal[index])) return Fail(error, overrun);
                }
            }
            continue;
        }
        const unsigned esc = b.U8(pos + 1);
        pos += 2;
        // End of line: pels not reached in the row keep the colour DecodeOne filled in.
        if (esc == 0) {
            x = 0;
            ++y;
        } else if (esc == 1) {
            return true;
        } else if (esc == 2) {
            // A jump is relative and goes only right and onward in file order. Landing exactly on
            // cx or cy is allowed, because an end mark may follow; a pel there would be refused by
            // put.
            if (end - pos < 2) return Fail(error, "the compressed pels end early");
            x += b.U8(pos);
            y += b.U8(pos + 1);
            pos += 2;
            if (x > h.cx || y > h.cy) return Fail(error, "a jump goes outside the picture");
        } else {
            // An escape of 3 or more is a count of literal pels, padded to an even number of
            // bytes. Five RLE4 pels take 3 bytes, padded to 4; three RLE24 pels take 9, padded to
            // 10.
            size_t bytes = kind == 1 ? esc : kind == 2 ? (esc + 1) / 2 : 3 * size_t(esc);
            size_t padded = (bytes + 1) & ~size_t(1);
            if (end - pos < bytes) return Fail(error, "a literal run goes past the end of the data");
            for (unsigned i = 0; i < esc; ++i) {
                Pixel p;
                if (kind == 1)
                    p = pal[b.U8(pos + i)];
                else if (kind == 2)
                    p = pal[(i & 1) ? (b.U8(pos + i / 2) & 0xF) : (b.U8(pos + i / 2) >> 4)];
                else
                    p = rgbAt(pos + 3 * size_t(i));
                if (!put(p)) return Fail(error, overrun);
            }
            // The pad byte may be missing at the very end of the data, as the check above asks
            // only for the pels themselves; the minimum keeps pos from passing end.
            pos += std::min(padded, end - pos);
        }
    }
}

// Fills the surface with palette entry 0 first, which is what shows wherever an RLE picture skips
// pels. The caller's palette must have 256 entries, as the row loops do not check an index.
bool DecodeOne(const Bytes& b, const Header& h, const std::vector<Pixel>& pal, Surface* out, std::string* error) {
    *out = Surface(h.cx, h.cy, pal[0]);
    if (h.compression == 1 || h.compression == 2 || h.compression == 4) return DecodeRle(b, h, pal, out, error);
    return DecodeUncompressed(b, h, pal, out, error);
}

struct ArrayEntry {
    size_t header;  // the embedded file header
    int cxDisplay, cyDisplay;
};

// The entries of a bitmap array, in file order.
bool ReadArray(const Bytes& b, std::vector<ArrayEntry>* entries, std::string* error) {
    size_t at = 0;
    for (int n = 0;; ++n) {
        if (n >= kMaxArrayEntries) return Fail(error, "the bitmap array has too many entries");
        if (!b.Has(at, 14 + 2)) return Fail(error, "a bitmap array entry is cut short");
        if (!b.TypeIs(at, "BA")) return Fail(error, "a bitmap array entry does not start with BA");
        entries->push_back(ArrayEntry{at + 14, b.U16(at + 10), b.U16(at + 12)});
        uint32_t next = b.U32(at + 6);
        if (next == 0) return true;
        // Offsets must rise strictly, so a damaged chain cannot loop.
        if (next <= at || next >= b.d.size()) return Fail(error, "a bitmap array entry points outside the file");
        at = next;
    }
}

bool IsPointerType(const Bytes& b, size_t at) {
    return b.TypeIs(at, "IC") || b.TypeIs(at, "CI") || b.TypeIs(at, "PT") || b.TypeIs(at, "CP");
}

// One icon or pointer whose first header is at `at`.
bool DecodePointerAt(const Bytes& b, size_t at, PointerImage* out, std::string* error) {
    Header mask;
    if (!ParseHeader(b, at, &mask, error)) return false;
    // The bitmap stacks two masks, so it is twice as high as the pointer: 32 x 64 for one of 32 x
    // 32.
    if (mask.bitCount != 1 || mask.cy % 2 != 0)
        return Fail(error, "the masks of a pointer are not a two-colour bitmap of even height");
    const int cx = mask.cx, cy = mask.cy / 2;
    // The file's own palette is passed over for a fixed one of black and white, so that comparing
    // a decoded pel with white gives back the stored bit.
    std::vector<Pixel> bw(256, 0xFF000000u);
    bw[1] = 0xFFFFFFFFu;
    Surface bits;
    if (!DecodeOne(b, mask, bw, &bits, error)) return false;
    Surface colour;
    bool hasColour = b.TypeIs(at, "CI") || b.TypeIs(at, "CP");
    out->bitCount = 1;
    if (hasColour) {
        Header ch;
        if (!ParseHeader(b, mask.end, &ch, error)) return false;
        // ParseHeader records the type without judging it, so the type needs its own test.
        if (!IsPointerType(b, mask.end)) return Fail(error, "the colour part of a colour pointer is missing");
        if (ch.cx != cx || ch.cy != cy)
            return Fail(error, "the colour part of a pointer differs in size from its masks");
        if (!DecodeOne(b, ch, ReadPalette(b, ch), &colour, error)) return false;
        out->bitCount = ch.bitCount;
    }
    // The lower half of the masks is the XOR mask, the upper half the AND mask.
    out->image = Surface(cx, cy, 0);
    out->invert.assign(size_t(cx) * size_t(cy), 0);
    out->hotspot = mask.hotspot;
    // AND 0 gives an opaque pel, from the colour part or, without one, white or black by the XOR
    // bit. AND 1 with XOR 0 leaves the pel at 0, transparent; AND 1 with XOR 1 leaves it at 0 too
    // and marks it in invert.
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            bool xorBit = bits.At(x, y) == 0xFFFFFFFFu;
            bool andBit = bits.At(x, y + cy) == 0xFFFFFFFFu;
            Pixel& p = out->image.Row(y)[x];
            if (!andBit)
                p = hasColour ? colour.At(x, y) : (xorBit ? 0xFFFFFFFFu : 0xFF000000u);
            else if (xorBit)
                out->invert[size_t(y) * size_t(cx) + size_t(x)] = 1;
        }
    return true;
}

}  // namespace

bool DecodeBitmap(std::span<const uint8_t> bytes, Surface* out, std::string* error, BitmapFacts* facts) {
    Bytes b{bytes};
    size_t at = 0;
    if (b.TypeIs(0, "BA")) {
        std::vector<ArrayEntry> entries;
        if (!ReadArray(b, &entries, error)) return false;
        const ArrayEntry* pick = &entries[0];
        // The first entry with a display size of 0 x 0 wins at once. Failing that, the entry for
        // the widest display is taken, the earlier one on a tie.
        for (const ArrayEntry& e : entries)
            if (e.cxDisplay == 0 && e.cyDisplay == 0) {
                pick = &e;
                break;
            } else if (pick->cxDisplay != 0 && e.cxDisplay > pick->cxDisplay) {
                pick = &e;
            }
        at = pick->header;
    }
    if (!b.TypeIs(at, "BM")) {
        if (b.Has(at, 2) && IsPointerType(b, at)) return Fail(error, "the file holds an icon or pointer, not a bitmap");
        return Fail(error, "not a bitmap file");
    }
    Header h;
    if (!ParseHeader(b, at, &h, error)) return false;
    if (!DecodeOne(b, h, ReadPalette(b, h), out, error)) return false;
    // Filled only after a successful decode. The palette always has two entries to report, opaque
    // black where the file has none.
    if (facts) {
        std::vector<Pixel> pal = ReadPalette(b, h);
        *facts =
            BitmapFacts{h.cx, h.cy, h.bitCount, h.compression, h.cbFix, h.paletteCount, h.hotspot, {pal[0], pal[1]}};
    }
    return true;
}

// Returns false, without a reason, when rows cannot be read singly. The row function keeps fd
// without owning it, so the descriptor must stay open as long as rows are asked for.
bool BitmapFileRows(int fd, uint64_t cbFile, RowSource* out) {
    // The headers and the palette lie in the file's first few kilobytes; a
    // bitmap whose palette lies further is left to the whole decoder.
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(cbFile, 8192)));
    if (::pread(fd, head.data(), head.size(), 0) != ssize_t(head.size())) return false;
    const Bytes b{head};
    if (!b.TypeIs(0, "BM")) return false;
    Header h;
    std::string error;
    // RLE rows have no fixed length, so their place in the file cannot be computed. The size test
    // needs a parsed header and therefore comes last.
    if (!ParseHeader(b, 0, &h, &error) || h.compression == 1 || h.compression == 2 || h.compression == 4 ||
        uint64_t(DataStart(h)) + Stride(h) * uint64_t(h.cy) > cbFile)
        return false;
    // The palette and the flag are shared by all copies of the row function, and the flag also by
    // out->failed.
    auto pal = std::make_shared<const std::vector<Pixel>>(ReadPalette(b, h));
    auto failed = std::make_shared<std::atomic<bool>>(false);
    out->cx = h.cx;
    out->cy = h.cy;
    out->failed = failed;
    out->row = [fd, h, pal, failed](int y, Pixel* dst) {
        // One buffer per thread, reused from row to row. As pread does not use the shared file
        // position either, threads can fetch rows at the same time.
        thread_local std::vector<uint8_t> bytes;
        const size_t stride = size_t(Stride(h));
        bytes.resize(stride);
        const int fileRow = h.topDown ? h.cy - 1 - y : y;
        const off_t at = off_t(DataStart(h) + uint64_t(stride) * uint64_t(fileRow));
        size_t done = 0;
        // pread may deliver less than asked, so the loop goes on from what has arrived, repeats an
        // interrupted call, and stops at the end of the file or another error.
        while (done < stride) {
            const ssize_t n = ::pread(fd, bytes.data() + done, stride - done, at + off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        // The row function returns nothing, so the flag tells the failure and is not cleared here;
        // dst still gets defined pels.
        if (done < stride) {
            // Cut short since it was opened: the picture is refused.
            *failed = true;
            std::fill(dst, dst + h.cx, 0xFF000000u);
            return;
        }
        DecodeRowAt(h, *pal, bytes.data(), dst);
    };
    return true;
}

// cxWanted matters only for an array; a file with a single icon or pointer is decoded at whatever
// size it has.
bool DecodePointer(std::span<const uint8_t> bytes, int cxWanted, PointerImage* out, std::string* error) {
    Bytes b{bytes};
    if (!b.TypeIs(0, "BA")) {
        if (!IsPointerType(b, 0)) return Fail(error, "not an icon or pointer file");
        return DecodePointerAt(b, 0, out, error);
    }
    std::vector<ArrayEntry> entries;
    if (!ReadArray(b, &entries, error)) return false;
    // Nearest in width, then colour before mono, then the deeper colour.
    const ArrayEntry* pick = nullptr;
    long bestScore = 0;
    for (const ArrayEntry& e : entries) {
        Header h;
        std::string ignored;
        // Entries that are not pointers or do not parse are passed over, so one bad entry does not
        // spoil the array. The one chosen is final, though: if its pels fail to decode, no other
        // is tried.
        if (!IsPointerType(b, e.header) || !ParseHeader(b, e.header, &h, &ignored)) continue;
        int depth = 1;
        Header ch;
        if ((b.TypeIs(e.header, "CI") || b.TypeIs(e.header, "CP")) && ParseHeader(b, h.end, &ch, &ignored))
            depth = ch.bitCount;
        // One pel of width weighs 1000, more than the 321 that depth and display can add. With 32
        // wanted, 32 wide at 4 bits scores 40 and 40 wide at 8 bits scores -7920. On a tie the
        // earlier entry stays.
        long score = -std::abs(h.cx - cxWanted) * 1000 + depth * 10 + (e.cxDisplay == 0 ? 1 : 0);
        if (!pick || score > bestScore) {
            pick = &e;
            bestScore = score;
        }
    }
    if (!pick) return Fail(error, "the array holds no icon or pointer");
    return DecodePointerAt(b, pick->header, out, error);
}

// True only for a JPEG, the one format below whose decoder is given the least size wanted.
bool ReducibleSize(std::span<const uint8_t> bytes, int* cx, int* cy) {
    return LooksLikeJpeg(bytes) && JpegSize(bytes, cx, cy);
}

bool DecodePicture(std::span<const uint8_t> bytes, Surface* out, std::string* error) {
    return DecodePictureAtLeast(bytes, out, error, 0, 0);
}

bool DecodePictureAtLeast(std::span<const uint8_t> bytes, Surface* out, std::string* error, int cxAtLeast,
                          int cyAtLeast) {
    // Host pictures have signatures no bitmap starts with.
    if (LooksLikePng(bytes)) return DecodePng(bytes, out, error);
    if (LooksLikeJpeg(bytes)) return DecodeJpegAtLeast(bytes, out, error, cxAtLeast, cyAtLeast);
    if (LooksLikeGif(bytes)) return DecodeGif(bytes, out, error);
    if (LooksLikeTiff(bytes)) return DecodeTiff(bytes, out, error);
    if (LooksLikeWebp(bytes)) return DecodeWebp(bytes, out, error);
    Bytes b{bytes};
    // In an array the type of the first embedded header, 14 bytes in, decides whether the whole is
    // read as pointers or as bitmaps.
    size_t first = b.TypeIs(0, "BA") ? 14 : 0;
    if (b.Has(first, 2) && IsPointerType(b, first)) {
        PointerImage p;
        // Asks for the entry nearest 32 pels wide. Only the image is kept, so inverting pels come
        // out as 0, like transparent ones.
        if (!DecodePointer(bytes, 32, &p, error)) return false;
        *out = std::move(p.image);
        return true;
    }
    return DecodeBitmap(bytes, out, error);
}

}  // namespace pm::gpi
