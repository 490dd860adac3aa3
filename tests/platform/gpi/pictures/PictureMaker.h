// Small PNG and JPEG files made in memory with libpng and libjpeg, for the
// picture tests and the lockup screen tests: no binary files in the tree.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace picturetest {

// 0xRRGGBB of pel (x, y) with y counted from the top, as files store rows.
using PelFn = uint32_t (*)(int x, int y, int cx, int cy);

// Four quadrants: top left red, top right green, bottom left blue, bottom
// right white.
inline uint32_t Quadrants(int x, int y, int cx, int cy) {
    const bool right = x >= cx / 2, bottom = y >= cy / 2;
    if (!bottom) return right ? 0x00C000 : 0xE00000;
    return right ? 0xFFFFFF : 0x0000E0;
}

struct PngKind {
    int colorType;  // PNG_COLOR_TYPE_*
    int bitDepth;   // 8 or 16 (palette: 8)
    bool interlaced;
};

inline void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A PNG of the pel function; alpha (for the kinds that have it) is 0x80 in
// the left half and opaque in the right. Aborts when libpng refuses, which
// only a broken test does.
inline std::vector<uint8_t> MakePng(int cx, int cy, PngKind kind, PelFn pel = Quadrants) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(cx), png_uint_32(cy), kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const uint32_t palette[] = {0xE00000, 0x00C000, 0x0000E0, 0xFFFFFF};
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color entries[4];
        for (int i = 0; i < 4; ++i)
            entries[i] = png_color{png_byte(palette[i] >> 16), png_byte(palette[i] >> 8), png_byte(palette[i])};
        png_set_PLTE(png, info, entries, 4);
    }
    png_write_info(png, info);
    const bool alpha = kind.colorType & PNG_COLOR_MASK_ALPHA;
    const bool grey = !(kind.colorType & PNG_COLOR_MASK_COLOR);
    const int wide = kind.bitDepth / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(cy));
    for (int y = 0; y < cy; ++y) {
        std::vector<png_byte>& row = rows[size_t(y)];
        for (int x = 0; x < cx; ++x) {
            const uint32_t c = pel(x, y, cx, cy);
            const auto put = [&](uint32_t v8) {
                for (int i = 0; i < wide; ++i) row.push_back(png_byte(v8));  // 16 bits: the byte twice, v8 * 257
            };
            if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
                int index = 0;
                while (index < 3 && palette[index] != c) ++index;
                row.push_back(png_byte(index));
                continue;
            }
            if (grey) {
                put(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3);
            } else {
                put(c >> 16 & 0xFF);
                put(c >> 8 & 0xFF);
                put(c & 0xFF);
            }
            if (alpha) put(x < cx / 2 ? 0x80 : 0xFF);
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A baseline (or progressive) JPEG of the pel function at high quality;
// grey when components is 1. A scan script, when given, makes it progressive
// in those scans.
inline std::vector<uint8_t> MakeJpeg(int cx, int cy, int components = 3, bool progressive = false,
                                     PelFn pel = Quadrants, const std::vector<jpeg_scan_info>& scans = {}) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(cx);
    cinfo.image_height = JDIMENSION(cy);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    if (!scans.empty()) {
        cinfo.scan_info = scans.data();
        cinfo.num_scans = int(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(cx) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < cx; ++x) {
            const uint32_t c = pel(x, y, cx, cy);
            if (components == 1) {
                row[size_t(x)] = JSAMPLE(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3);
            } else {
                row[size_t(x) * 3 + 0] = JSAMPLE(c >> 16);
                row[size_t(x) * 3 + 1] = JSAMPLE(c >> 8);
                row[size_t(x) * 3 + 2] = JSAMPLE(c);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// Whether two 0xRRGGBB colours are within tol in every channel (JPEG is lossy).
inline bool Near(uint32_t a, uint32_t b, int tol) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        if (d > tol || d < -tol) return false;
    }
    return true;
}

}  // namespace picturetest
