// PNG through libpng and JPEG through libjpeg, both from
// memory. Both libraries report fatal errors by longjmp: the jump lands in
// the function that set it, and everything it owns lives in a record that
// outlives the jump, so nothing is skipped that needs destroying.
#include "PictureDecode.h"
#include "PictureLimits.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h expects size_t and FILE to be declared first.
#include <jpeglib.h>

namespace pm::gpi {

namespace {

// Encoders write about ten scans to a progressive JPEG; each scan is a pass
// over the whole picture, so a small file of thousands of scans would keep
// the decoder busy for minutes.
constexpr int kMaxJpegScans = 100;

// ---------------------------------------------------------------- PNG

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const uint8_t> data;
    size_t at = 0;
    std::string message;
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
};

void OnPngError(png_structp png, png_const_charp msg) {
    static_cast<PngReader*>(png_get_error_ptr(png))->message = msg ? msg : "libpng error";
    png_longjmp(png, 1);
}

// Warnings are about ancillary chunks, which a picture on the screen does
// without.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep to, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (n > r->data.size() - r->at) png_error(png, "the file ends early");
    std::memcpy(to, r->data.data() + r->at, n);
    r->at += n;
}

// Walks the chunks (length, type, data, checksum) from the signature on:
// a whole file ends in IEND, whose checksum is fixed since it holds no
// data. libpng stops reading at the last image data, so a file cut short
// after it would otherwise pass.
bool PngEndsWhole(std::span<const uint8_t> b) {
    static const uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    size_t at = 8;
    while (b.size() - at >= 12) {
        const uint64_t length =
            uint64_t(b[at]) << 24 | uint64_t(b[at + 1]) << 16 | uint64_t(b[at + 2]) << 8 | b[at + 3];
        if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) return std::memcmp(b.data() + at, kIend, 12) == 0;
        if (length > b.size() - at - 12) return false;
        at += 12 + size_t(length);
    }
    return false;
}

// ---------------------------------------------------------------- JPEG

struct JpegReader {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump;
    std::string message;
    std::vector<JSAMPLE> row;
    Surface picture;
};

JpegReader* ReaderOf(j_common_ptr cinfo) {
    // The decompressor's client data is the reader that holds it.
    return static_cast<JpegReader*>(cinfo->client_data);
}

void OnJpegError(j_common_ptr cinfo) {
    JpegReader* r = ReaderOf(cinfo);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    r->message = text;
    std::longjmp(r->jump, 1);
}

// Called by the decompressor as it reads, among others before every scan.
void OnJpegProgress(j_common_ptr cinfo) {
    const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    if (scan <= kMaxJpegScans) return;
    JpegReader* r = ReaderOf(cinfo);
    r->message = "more than " + std::to_string(kMaxJpegScans) + " scans";
    std::longjmp(r->jump, 1);
}

void OnJpegMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a warning about the data (cut short, bad Huffman code,
    // extra bytes): libjpeg would go on and paint grey, we refuse the file.
    if (level >= 0) return;
    OnJpegError(cinfo);
}

// A reader whose errors and warnings jump back to the setjmp of its caller.
std::unique_ptr<JpegReader> NewJpegReader() {
    auto r = std::make_unique<JpegReader>();
    r->cinfo.err = jpeg_std_error(&r->err);
    r->err.error_exit = OnJpegError;
    r->err.emit_message = OnJpegMessage;
    r->cinfo.client_data = r.get();
    return r;
}

}  // namespace

bool LooksLikePng(std::span<const uint8_t> bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool LooksLikeJpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool DecodePng(std::span<const uint8_t> bytes, Surface* out, std::string* error) {
    if (!LooksLikePng(bytes)) return Fail(error, "not a PNG file");
    if (!PngEndsWhole(bytes)) return Fail(error, "damaged PNG file: its chunks do not end in IEND within the file");
    auto r = std::make_unique<PngReader>();
    r->data = bytes;
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r.get(), OnPngError, OnPngWarning);
    if (!r->png) return Fail(error, "out of memory for a PNG file");
    r->info = png_create_info_struct(r->png);
    if (!r->info || setjmp(png_jmpbuf(r->png))) {
        png_destroy_read_struct(&r->png, r->info ? &r->info : nullptr, nullptr);
        return Fail(error, "damaged PNG file: " + r->message);
    }
    png_set_read_fn(r->png, r.get(), ReadPngBytes);
    png_read_info(r->png, r->info);
    const png_uint_32 cx = png_get_image_width(r->png, r->info), cy = png_get_image_height(r->png, r->info);
    if (!SizeAllowed(cx, cy)) {
        r->message = "picture too large (" + std::to_string(cx) + " x " + std::to_string(cy) + ")";
        png_destroy_read_struct(&r->png, &r->info, nullptr);
        return Fail(error, "PNG " + r->message);
    }
    // Every kind becomes 8-bit RGBA; the samples are taken as they are
    // stored, without gamma conversion, as a screen shows them.
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    const size_t stride = size_t(cx) * 4;
    if (png_get_rowbytes(r->png, r->info) != stride) {
        png_destroy_read_struct(&r->png, &r->info, nullptr);
        return Fail(error, "PNG file of an unexpected layout");
    }
    r->rgba.resize(stride * cy);
    r->rows.resize(cy);
    for (png_uint_32 y = 0; y < cy; ++y) r->rows[y] = r->rgba.data() + size_t(y) * stride;
    png_read_image(r->png, r->rows.data());
    png_read_end(r->png, nullptr);
    png_destroy_read_struct(&r->png, &r->info, nullptr);
    Surface s(static_cast<int>(cx), static_cast<int>(cy));
    // The file's first row is the top one; the surface keeps the bottom first.
    for (int y = 0; y < int(cy); ++y) {
        const uint8_t* src = r->rows[size_t(int(cy) - 1 - y)];
        Pixel* dst = s.Row(y);
        for (int x = 0; x < int(cx); ++x, src += 4) dst[x] = Pack(src[0], src[1], src[2], src[3]);
    }
    *out = std::move(s);
    return true;
}

bool JpegSize(std::span<const uint8_t> bytes, int* cx, int* cy) {
    if (!LooksLikeJpeg(bytes)) return false;
    auto r = NewJpegReader();
    if (setjmp(r->jump)) {
        jpeg_destroy_decompress(&r->cinfo);
        return false;
    }
    jpeg_create_decompress(&r->cinfo);
    jpeg_mem_src(&r->cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&r->cinfo, TRUE);
    *cx = int(std::min<JDIMENSION>(r->cinfo.image_width, 65535));
    *cy = int(std::min<JDIMENSION>(r->cinfo.image_height, 65535));
    jpeg_destroy_decompress(&r->cinfo);
    return true;
}

bool DecodeJpeg(std::span<const uint8_t> bytes, Surface* out, std::string* error) {
    return DecodeJpegAtLeast(bytes, out, error, 0, 0);
}

bool DecodeJpegAtLeast(std::span<const uint8_t> bytes, Surface* out, std::string* error, int cxAtLeast, int cyAtLeast) {
    if (!LooksLikeJpeg(bytes)) return Fail(error, "not a JPEG file");
    auto r = NewJpegReader();
    if (setjmp(r->jump)) {
        jpeg_destroy_decompress(&r->cinfo);
        return Fail(error, "damaged JPEG file: " + r->message);
    }
    jpeg_create_decompress(&r->cinfo);
    r->progress.progress_monitor = OnJpegProgress;
    r->cinfo.progress = &r->progress;
    jpeg_mem_src(&r->cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&r->cinfo, TRUE);
    if (!SizeAllowed(r->cinfo.image_width, r->cinfo.image_height)) {
        r->message = "picture too large (" + std::to_string(r->cinfo.image_width) + " x " +
                     std::to_string(r->cinfo.image_height) + ")";
        jpeg_destroy_decompress(&r->cinfo);
        return Fail(error, "JPEG " + r->message);
    }
    // The decoder scales in its inverse DCT: each halving skips most of
    // the work. Sizes round up, so the result is at least what was asked.
    if (cxAtLeast > 0 && cyAtLeast > 0) {
        const uint64_t cx = r->cinfo.image_width, cy = r->cinfo.image_height;
        unsigned denominator = 1;
        while (denominator < 8 && (cx + 2 * denominator - 1) / (2 * denominator) >= uint64_t(cxAtLeast) &&
               (cy + 2 * denominator - 1) / (2 * denominator) >= uint64_t(cyAtLeast))
            denominator *= 2;
        r->cinfo.scale_num = 1;
        r->cinfo.scale_denom = denominator;
    }
    const bool cmyk = r->cinfo.jpeg_color_space == JCS_CMYK || r->cinfo.jpeg_color_space == JCS_YCCK;
    r->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&r->cinfo);
    const int cx = int(r->cinfo.output_width), cy = int(r->cinfo.output_height);
    const int components = r->cinfo.output_components;
    if (!SizeAllowed(uint64_t(cx), uint64_t(cy)) || components != (cmyk ? 4 : 3)) {
        jpeg_destroy_decompress(&r->cinfo);
        return Fail(error, "JPEG file of an unexpected layout");
    }
    // Adobe's CMYK files store the inks inverted; that is what their marker says.
    const bool inverted = cmyk && r->cinfo.saw_Adobe_marker;
    r->picture = Surface(cx, cy);
    r->row.resize(size_t(cx) * size_t(components));
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
        JSAMPROW rows[1] = {r->row.data()};
        const int y = cy - 1 - int(r->cinfo.output_scanline);
        if (jpeg_read_scanlines(&r->cinfo, rows, 1) != 1) {
            jpeg_destroy_decompress(&r->cinfo);
            return Fail(error, "damaged JPEG file: the rows stop early");
        }
        Pixel* dst = r->picture.Row(y);
        const JSAMPLE* src = r->row.data();
        for (int x = 0; x < cx; ++x, src += components) {
            if (!cmyk) {
                dst[x] = Pack(src[0], src[1], src[2], 0xFF);
                continue;
            }
            uint32_t c = src[0], m = src[1], yel = src[2], k = src[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yel = 255 - yel;
                k = 255 - k;
            }
            dst[x] = Pack(c * k / 255, m * k / 255, yel * k / 255, 0xFF);
        }
    }
    jpeg_finish_decompress(&r->cinfo);
    jpeg_destroy_decompress(&r->cinfo);
    *out = std::move(r->picture);
    return true;
}

}  // namespace pm::gpi
