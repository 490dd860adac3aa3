// Small PNG, JPEG, GIF, TIFF and WebP files made in memory with the
// libraries' own encoders, for the picture tests and the lockup screen
// tests: no binary files in the tree.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>

namespace pm::test {

// 0xRRGGBB of pel (x, y) with y counted from the top, as files store rows.
using PelFn = uint32_t (*)(int x, int y, int cx, int cy);

// Four quadrants: top left red, top right green, bottom left blue, bottom
// right white.
inline uint32_t Quadrants(int x, int y, int cx, int cy) {
    const bool right = x >= cx / 2, bottom = y >= cy / 2;
    if (!bottom) return right ? 0x00C000 : 0xE00000;
    return right ? 0xFFFFFF : 0x0000E0;
}

// The size of the pictures the decoding tests make, and pels a little inside
// each quadrant in surface coordinates (y up), with the colour Quadrants
// gives there.
inline constexpr int kCx = 32, kCy = 24;
struct Probe {
    int x, y;
    uint32_t rgb;
    const char* where;
};
inline constexpr Probe kProbes[] = {
    {4, kCy - 4, 0xE00000, "top left"},
    {kCx - 4, kCy - 4, 0x00C000, "top right"},
    {4, 3, 0x0000E0, "bottom left"},
    {kCx - 4, 3, 0xFFFFFF, "bottom right"},
};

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

// A GIF of the pel function (its colours in a table of eight); with
// transparent set, the left half is the transparent colour; interlaced or
// not; with a second frame of another colour after the first when asked.
inline std::vector<uint8_t> MakeGif(int cx, int cy, bool transparent = false, bool interlaced = false,
                                    bool secondFrame = false, PelFn pel = Quadrants) {
    std::vector<uint8_t> out;
    auto write = [](GifFileType* gif, const GifByteType* data, int n) {
        auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
        v->insert(v->end(), data, data + n);
        return n;
    };
    int err = 0;
    GifFileType* gif = EGifOpen(&out, write, &err);
    if (!gif) std::abort();
    std::vector<uint32_t> colours;
    std::vector<GifPixelType> pels(size_t(cx) * size_t(cy));
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            const uint32_t c = pel(x, y, cx, cy);
            auto at = std::find(colours.begin(), colours.end(), c);
            if (at == colours.end()) at = colours.insert(colours.end(), c);
            pels[size_t(y) * size_t(cx) + size_t(x)] =
                GifPixelType(transparent && x < cx / 2 ? 7 : at - colours.begin());
        }
    if (colours.size() > 7) std::abort();
    GifColorType table[8] = {};
    for (size_t i = 0; i < colours.size(); ++i)
        table[i] = {GifByteType(colours[i] >> 16), GifByteType(colours[i] >> 8), GifByteType(colours[i])};
    ColorMapObject* map = GifMakeMapObject(8, table);
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, cx, cy, 8, 0, map) == GIF_ERROR) std::abort();
    auto frame = [&](const std::vector<GifPixelType>& frame) {
        if (transparent) {
            GifByteType control[4] = {1, 0, 0, 7};  // transparent colour 7
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        }
        if (EGifPutImageDesc(gif, 0, 0, cx, cy, interlaced, nullptr) == GIF_ERROR) std::abort();
        // Interlaced rows go in four passes.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
            for (int y = interlaced ? kStart[pass] : 0; y < cy; y += interlaced ? kStep[pass] : 1)
                if (EGifPutLine(gif, const_cast<GifPixelType*>(frame.data()) + size_t(y) * size_t(cx), cx) == GIF_ERROR)
                    std::abort();
    };
    frame(pels);
    if (secondFrame) frame(std::vector<GifPixelType>(pels.size(), 0));
    if (EGifCloseFile(gif, &err) == GIF_ERROR) std::abort();
    GifFreeMapObject(map);
    return out;
}

// A TIFF of the pel function: RGB (with alpha 0x80 in the left half, as
// unassociated alpha, when asked), in a compression, in strips of eight rows
// or in tiles of 16 x 16.
inline std::vector<uint8_t> MakeTiff(int cx, int cy, uint16_t compression, bool tiled = false, bool alpha = false,
                                     PelFn pel = Quadrants) {
    struct Memory {
        std::vector<uint8_t> bytes;
        uint64_t at = 0;
    } m;
    TIFF* tif = TIFFClientOpen(
        "made", "w", &m,
        [](thandle_t h, void* to, tmsize_t n) -> tmsize_t {
            Memory& m = *static_cast<Memory*>(h);
            const size_t count = m.at < m.bytes.size() ? std::min(size_t(n), size_t(m.bytes.size() - m.at)) : 0;
            std::memcpy(to, m.bytes.data() + m.at, count);
            m.at += count;
            return tmsize_t(count);
        },
        [](thandle_t h, void* from, tmsize_t n) -> tmsize_t {
            Memory& m = *static_cast<Memory*>(h);
            if (m.bytes.size() < m.at + size_t(n)) m.bytes.resize(m.at + size_t(n));
            std::memcpy(m.bytes.data() + m.at, from, size_t(n));
            m.at += uint64_t(n);
            return n;
        },
        [](thandle_t h, toff_t off, int whence) -> toff_t {
            Memory& m = *static_cast<Memory*>(h);
            m.at = (whence == SEEK_CUR ? m.at : whence == SEEK_END ? m.bytes.size() : 0) + off;
            return m.at;
        },
        [](thandle_t) { return 0; }, [](thandle_t h) -> toff_t { return static_cast<Memory*>(h)->bytes.size(); },
        [](thandle_t, void**, toff_t*) { return 0; }, [](thandle_t, void*, toff_t) {});
    if (!tif) std::abort();
    const int spp = alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(cx));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(cy));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    auto sample = [&](int x, int y, uint8_t* to) {
        const uint32_t c = pel(x, y, cx, cy);
        to[0] = uint8_t(c >> 16);
        to[1] = uint8_t(c >> 8);
        to[2] = uint8_t(c);
        if (alpha) to[3] = x < cx / 2 ? 0x80 : 0xFF;
    };
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(size_t(16 * 16 * spp));
        for (int ty = 0; ty < cy; ty += 16)
            for (int tx = 0; tx < cx; tx += 16) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(cy, ty + 16); ++y)
                    for (int x = tx; x < std::min(cx, tx + 16); ++x)
                        sample(x, y, tile.data() + size_t(((y - ty) * 16 + (x - tx)) * spp));
                if (TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) < 0) std::abort();
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
        std::vector<uint8_t> row(size_t(cx * spp));
        for (int y = 0; y < cy; ++y) {
            for (int x = 0; x < cx; ++x) sample(x, y, row.data() + size_t(x * spp));
            if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) std::abort();
        }
    }
    TIFFClose(tif);
    return m.bytes;
}

// A WebP of the pel function, lossy (quality 90) or lossless; with alpha
// 0x80 in the left half when asked.
inline std::vector<uint8_t> MakeWebp(int cx, int cy, bool lossless, bool alpha = false, PelFn pel = Quadrants) {
    std::vector<uint8_t> rgba(size_t(cx) * size_t(cy) * 4);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            const uint32_t c = pel(x, y, cx, cy);
            uint8_t* p = rgba.data() + (size_t(y) * size_t(cx) + size_t(x)) * 4;
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = alpha && x < cx / 2 ? 0x80 : 0xFF;
        }
    uint8_t* data = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), cx, cy, cx * 4, &data)
                                 : WebPEncodeRGBA(rgba.data(), cx, cy, cx * 4, 90, &data);
    if (!size) std::abort();
    std::vector<uint8_t> out(data, data + size);
    WebPFree(data);
    return out;
}

}  // namespace pm::test
