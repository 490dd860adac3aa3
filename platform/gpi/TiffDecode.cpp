// TIFF through libtiff, from memory: the first page, in whatever
// compression, sample layout and strips or tiles libtiff reads, through its
// RGBA reader. No single allocation of libtiff may pass what the largest
// picture needs, so a small file that claims huge strips is refused.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "PictureDecode.h"
#include "PictureLimits.h"

namespace pm::gpi {

namespace {

struct TiffSource {
    std::span<const uint8_t> data;
    uint64_t at = 0;
    std::string message;  // libtiff's first error
};

TiffSource& SourceOf(thandle_t h) { return *static_cast<TiffSource*>(h); }

tmsize_t ReadTiffBytes(thandle_t h, void* to, tmsize_t n) {
    TiffSource& s = SourceOf(h);
    if (n < 0 || s.at > s.data.size()) return 0;
    const size_t count = std::min(size_t(n), size_t(s.data.size() - s.at));
    std::memcpy(to, s.data.data() + s.at, count);
    s.at += count;
    return tmsize_t(count);
}

tmsize_t WriteTiffBytes(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekTiff(thandle_t h, toff_t offset, int whence) {
    TiffSource& s = SourceOf(h);
    const uint64_t base = whence == SEEK_CUR ? s.at : whence == SEEK_END ? s.data.size() : 0;
    s.at = base + offset;  // a seek past the end reads nothing
    return s.at;
}

int CloseTiff(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return SourceOf(h).data.size(); }
int MapTiff(thandle_t, void**, toff_t*) { return 0; }
void UnmapTiff(thandle_t, void*, toff_t) {}

int OnTiffError(TIFF*, void* data, const char* module, const char* format, va_list args) {
    TiffSource& s = *static_cast<TiffSource*>(data);
    if (s.message.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        s.message = std::string(module ? module : "libtiff") + ": " + text;
    }
    return 1;
}

// Warnings are about tags a picture on the screen does without.
int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffFile {
    TIFF* tif = nullptr;
    TIFFOpenOptions* options = nullptr;
    ~TiffFile() {
        if (tif) TIFFClose(tif);
        if (options) TIFFOpenOptionsFree(options);
    }
};

}  // namespace

bool LooksLikeTiff(std::span<const uint8_t> bytes) {
    // Little-endian "II*\0" or big-endian "MM\0*", and BigTIFF's 43.
    return bytes.size() >= 4 &&
           ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && !bytes[3]) ||
            (bytes[0] == 'M' && bytes[1] == 'M' && !bytes[2] && (bytes[3] == 42 || bytes[3] == 43)));
}

bool DecodeTiff(std::span<const uint8_t> bytes, Surface* out, std::string* error) {
    if (!LooksLikeTiff(bytes)) return Fail(error, "not a TIFF file");
    TiffSource source{bytes, 0, {}};
    TiffFile file;
    file.options = TIFFOpenOptionsAlloc();
    if (!file.options) return Fail(error, "out of memory for a TIFF file");
    TIFFOpenOptionsSetMaxSingleMemAlloc(file.options, tmsize_t(kMaxPicturePels * 4));
    TIFFOpenOptionsSetErrorHandlerExtR(file.options, OnTiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(file.options, OnTiffWarning, &source);
    // "m": the memory is read, never mapped.
    file.tif = TIFFClientOpenExt("picture", "rm", &source, ReadTiffBytes, WriteTiffBytes, SeekTiff, CloseTiff, TiffSize,
                                 MapTiff, UnmapTiff, file.options);
    if (!file.tif) return Fail(error, "damaged TIFF file: " + source.message);
    uint32_t cx = 0, cy = 0;
    if (!TIFFGetField(file.tif, TIFFTAG_IMAGEWIDTH, &cx) || !TIFFGetField(file.tif, TIFFTAG_IMAGELENGTH, &cy))
        return Fail(error, "damaged TIFF file: it has no size");
    if (!SizeAllowed(cx, cy)) return Fail(error, TooLarge("TIFF", cx, cy));
    char why[1024] = "";
    if (!TIFFRGBAImageOK(file.tif, why)) return Fail(error, std::string("TIFF file libtiff cannot show: ") + why);
    std::vector<uint32_t> raster(size_t(cx) * size_t(cy));
    // Bottom row first, as the surface keeps it; a read error stops it.
    if (!TIFFReadRGBAImageOriented(file.tif, cx, cy, raster.data(), ORIENTATION_BOTLEFT, 1) || !source.message.empty())
        return Fail(error,
                    "damaged TIFF file: " + (source.message.empty() ? "its pels cannot be read" : source.message));
    Surface s{int(cx), int(cy)};
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t p = raster[i], a = TIFFGetA(p);
        uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
        // libtiff gives alpha premultiplied; the surface keeps it straight.
        if (a != 0xFF && a != 0) {
            r = std::min(255u, (r * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            b = std::min(255u, (b * 255 + a / 2) / a);
        }
        s.pixels[i] = Pack(r, g, b, a);
    }
    *out = std::move(s);
    return true;
}

}  // namespace pm::gpi
