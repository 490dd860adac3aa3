// Writing a 2,900 x 2,900 picture as PNG (to memory) with libpng, by
// settings: RGBA or RGB, zlib level and strategy, row filter; a smooth and
// a noisy picture. The figures chose the settings of the host desktop's
// copies (display/Png.cpp, PngEffort::Fast; docs/performance.md). The
// counters give the size written.
//
//   build/bench_png_settings
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

// One picture is 2,900 x 2,900 x 4 = 33,640,000 bytes of RGBA; its RGB samples alone are
// 25,230,000.
constexpr int kSide = 2900;

struct Picture {
    std::vector<uint8_t> rgba;
};

// Built on the first call and kept for later ones. BM_WritePng fetches it before its loop, so
// making the picture is not timed.
const Picture& Smooth() {
    static Picture p = [] {
        Picture s{std::vector<uint8_t>(size_t(kSide) * kSide * 4)};
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* q = &s.rgba[(size_t(y) * kSide + size_t(x)) * 4];
                // Red is set first because blue is derived from it: at x = 2899 red is 739,245 /
                // 2900 = 254 and blue 1.
                q[0] = uint8_t(x * 255 / kSide), q[1] = uint8_t(y * 255 / kSide), q[2] = uint8_t(255 - q[0]);
                q[3] = 255;
            }
        return s;
    }();
    return p;
}

const Picture& Noisy() {
    static Picture p = [] {
        Picture s{std::vector<uint8_t>(size_t(kSide) * kSide * 4)};
        std::mt19937 rng(1);
        // The fixed seed gives the same bytes in each run, so sizes can be compared. Every fourth
        // byte is alpha and stays opaque without drawing a number.
        for (size_t i = 0; i < s.rgba.size(); ++i) s.rgba[i] = i % 4 == 3 ? 255 : uint8_t(rng());
        return s;
    }();
    return p;
}

// Adds up the lengths and drops the bytes, so no storage cost enters the time. The pointer is the
// address of `written`, handed over in png_set_write_fn.
void Count(png_structp png, png_bytep, png_size_t n) { *static_cast<size_t*>(png_get_io_ptr(png)) += n; }
// Must exist though empty: given null, libpng would fall back on its own flush, which takes the
// pointer for a FILE.
void Flush(png_structp) {}

// Args: noisy (0, 1), channels (3, 4), level, strategy, filter mask.
void BM_WritePng(benchmark::State& state) {
    const Picture& picture = state.range(0) ? Noisy() : Smooth();
    const int channels = int(state.range(1)), level = int(state.range(2)), strategy = int(state.range(3));
    const int filter = int(state.range(4));
    size_t written = 0;
    std::vector<uint8_t> row(size_t(kSide) * size_t(channels));
    for (auto _ : state) {
        // Starts again for each picture, so the counter shows the size of one file and not a sum.
        written = 0;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &written, Count, Flush);
        png_set_IHDR(png, info, kSide, kSide, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // These settings come before the first row, as libpng prepares its compression and
        // filtering from them.
        png_set_compression_level(png, level);
        png_set_compression_strategy(png, strategy);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
        png_write_info(png, info);
        for (int y = 0; y < kSide; ++y) {
            const uint8_t* src = &picture.rgba[size_t(y) * kSide * 4];
            for (int x = 0; x < kSide; ++x)
                for (int c = 0; c < channels; ++c) row[size_t(x * channels + c)] = src[x * 4 + c];
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
    }
    state.counters["MB"] = double(written) / 1e6;
}

void Settings(benchmark::internal::Benchmark* b) {
    for (int noisy : {0, 1}) {
        b->Args({noisy, 4, 6, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS});  // libpng's defaults, as before
        for (int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH})
            b->Args({noisy, 3, 1, Z_DEFAULT_STRATEGY, filter});
        b->Args({noisy, 3, 3, Z_DEFAULT_STRATEGY, PNG_FILTER_UP});
        b->Args({noisy, 3, 6, Z_DEFAULT_STRATEGY, PNG_FILTER_UP});
        b->Args({noisy, 3, 1, Z_HUFFMAN_ONLY, PNG_FILTER_UP});
        b->Args({noisy, 3, 1, Z_RLE, PNG_FILTER_UP});  // the choice
        // Level 0 stores without compressing, so about 25.2 MB is written.
        b->Args({noisy, 3, 0, Z_DEFAULT_STRATEGY, PNG_FILTER_UP});
    }
}

// Ten settings for each of two pictures, three writes each: 60 timed writes in all.
BENCHMARK(BM_WritePng)->Apply(Settings)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
