/*
 * Writes surfaces to PNG files and reads them back, turning the rows over on the way because a
 * surface stores its bottom row first. WritePng encodes into a temporary file and renames it over
 * the target only when all of it is on disk, so a failure leaves an existing file as it was.
 * Encode uses libpng's row interface, whose errors arrive by longjmp; ReadPng uses the simplified
 * interface, which returns a status instead.
 */
#include "display/Png.h"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pm::display {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// libpng reports errors by longjmp; keep its message for the caller.
struct PngErrorSink {
    // Owned by WritePng, outside Encode's frame, so the text outlives the longjmp.
    std::string message;
};

// libpng requires that an error handler does not return; the jump lands at the setjmp in Encode.
void OnPngError(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    if (sink) sink->message = msg ? msg : "libpng error";
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr; a warning does not fail the
// write.
void OnPngWarning(png_structp, png_const_charp) {}

// The fast settings, measured on desktop pictures (docs/performance.md):
// zlib's fastest level with its run-length strategy and the Up filter keep
// a smooth picture small and take a third of the time of the default on a
// noisy one, which no setting makes smaller.
constexpr int kFastLevel = 1;
constexpr int kFastStrategy = Z_RLE;
constexpr int kFastFilter = PNG_FILTER_UP;

// Tells whether alpha can be dropped without loss; it stops at the first pixel whose top byte is
// not 0xFF.
bool Opaque(const gpi::Surface& s) {
    for (gpi::Pixel p : s.pixels)
        if ((p >> 24) != 0xFF) return false;
    return true;
}

// Encodes rows top first; false with the sink's message on failure.
bool Encode(FILE* fp, const gpi::Surface& s, PngEffort effort, PngErrorSink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    const bool rgb = effort == PngEffort::Fast && Opaque(s);
    const size_t cbPel = rgb ? 3 : 4;
    // Built before setjmp so that an error jump does not skip its construction, and its destructor
    // still runs on the failure return.
    std::vector<png_byte> row(size_t(s.width) * cbPel);
    // setjmp gives 0 on the first pass; an error in any libpng call below comes back here with a
    // nonzero value.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (effort == PngEffort::Fast) {
        png_set_compression_level(png, kFastLevel);
        png_set_compression_strategy(png, kFastStrategy);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, kFastFilter);
    }
    png_write_info(png, info);
    // Row height - 1 is the top of the picture, and PNG wants the top first.
    for (int y = s.height - 1; y >= 0; --y) {
        const gpi::Pixel* src = s.Row(y);
        for (int x = 0; x < s.width; ++x) {
            gpi::Pixel p = src[x];
            png_byte* to = row.data() + size_t(x) * cbPel;
            // A pixel is 0xAARRGGBB: 0xFF336699 is written as 33 66 99, followed by FF when alpha
            // is kept.
            to[0] = png_byte(p >> 16);
            to[1] = png_byte(p >> 8);
            to[2] = png_byte(p);
            if (!rgb) to[3] = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const gpi::Surface& surface, const std::string& path, std::string* error, PngEffort effort) {
    // Encode reads width times height pixels unchecked, so the sizes must agree before it runs.
    if (surface.width <= 0 || surface.height <= 0 ||
        surface.pixels.size() != size_t(surface.width) * size_t(surface.height)) {
        SetError(error, "cannot write an empty surface to " + path);
        return false;
    }
    // Beside the target, so the rename stays within one file system; the process id keeps two
    // processes from sharing a name.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    FILE* fp = std::fopen(temp.c_str(), "wb");
    if (!fp) {
        SetError(error, "cannot create " + temp + ": " + std::strerror(errno));
        return false;
    }
    PngErrorSink sink;
    bool ok = Encode(fp, surface, effort, &sink);
    // The call stands left of && in these three lines so that it runs even after a failure, and
    // the file is closed in any case.
    ok = std::fflush(fp) == 0 && ok;
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    ok = fsync(fileno(fp)) == 0 && ok;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) {
        std::remove(temp.c_str());
        SetError(error, "cannot write " + path + (sink.message.empty() ? "" : ": " + sink.message));
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Taken before remove, which may change errno.
        std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        SetError(error, "cannot replace " + path + ": " + why);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, gpi::Surface* out, std::string* error) {
    png_image image;
    // The simplified interface needs a zeroed structure with its version set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        SetError(error, "cannot read " + path + ": " + image.message);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    std::vector<gpi::Pixel> top(size_t(image.width) * size_t(image.height));
    // A row stride of 0 means rows packed without gaps, top first, as the copy below expects.
    if (!png_image_finish_read(&image, nullptr, top.data(), 0, nullptr)) {
        SetError(error, "cannot decode " + path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    gpi::Surface s(int(image.width), int(image.height));
    for (int y = 0; y < s.height; ++y)
        std::memcpy(s.Row(s.height - 1 - y), top.data() + size_t(y) * image.width, size_t(image.width) * 4);
    *out = std::move(s);
    return true;
}

}  // namespace pm::display
