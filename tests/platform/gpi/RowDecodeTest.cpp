// A plain bitmap decoded row by row into its reduction gives the very pels
// of decoding it whole and then resampling, for every pel format and row
// order; data the row decoder does not take is left to the whole decoder.
#include <gtest/gtest.h>
#include <atomic>
#include <algorithm>
#include <sys/mman.h>
#include <cmath>
#include <unistd.h>

#include "BitmapFiles.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"

namespace {

using pm::test::MakeBitmap;

std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return v;
}

std::vector<uint32_t> Palette(int n) {
    std::vector<uint32_t> pal;
    for (int i = 0; i < n; ++i) pal.push_back(uint32_t(i) * 0x010307u * 37u & 0xFFFFFF);
    return pal;
}

// A file holding the bytes, open for reading; closed when it goes.
class MemoryFile {
public:
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : fd_(::memfd_create("bitmap", MFD_CLOEXEC)) {
        EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    ~MemoryFile() { ::close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

bool RowsOf(const MemoryFile& file, size_t cb, pm::gpi::RowSource* rows) {
    return pm::gpi::BitmapFileRows(file.fd(), cb, rows);
}

TEST(RowDecode, ReductionsEqualDecodingWholeThenResampling) {
    constexpr int cx = 37, cy = 23;
    // clang-format off
    struct Case {
        const char* what;
        uint32_t cbFix;
        int bits;
        bool topDown;
    } cases[] = {
        {"1.x, 24 bits", 12, 24, false}, {"8 bits", 40, 8, false},  {"4 bits", 40, 4, false},
        {"1 bit", 40, 1, false},        {"16 bits", 40, 16, false}, {"32 bits", 40, 32, false},
        {"24 bits, top row first", 40, 24, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t stride = (size_t(cx) * size_t(c.bits) + 31) / 32 * 4;
        std::vector<uint8_t> file =
            MakeBitmap(c.cbFix, cx, cy, c.bits, 0, c.bits <= 8 ? Palette(1 << c.bits) : std::vector<uint32_t>{},
                       Noise(stride * cy, uint32_t(c.bits)));
        if (c.topDown) pm::test::Put32(file, 22, uint32_t(-cy));
        pm::gpi::Surface whole;
        std::string error;
        ASSERT_TRUE(pm::gpi::DecodeBitmap(file, &whole, &error)) << error;
        const MemoryFile open(file);
        pm::gpi::RowSource rows;
        ASSERT_TRUE(RowsOf(open, file.size(), &rows));
        ASSERT_EQ(rows.cx, cx);
        ASSERT_EQ(rows.cy, cy);
        // Halved once, halved twice, and no halving at all.
        for (const SIZEL size : {SIZEL{17, 11}, SIZEL{8, 5}, SIZEL{30, 20}}) {
            const pm::gpi::Surface expected = pm::gpi::Resample(whole, RECTL{0, 0, cx, cy}, size.cx, size.cy);
            const pm::gpi::Surface got = pm::gpi::ResampleRows(rows.cx, rows.cy, rows.row, size.cx, size.cy);
            ASSERT_EQ(got.width, expected.width);
            ASSERT_EQ(got.height, expected.height);
            EXPECT_TRUE(got.pixels == expected.pixels) << "at " << size.cx << " x " << size.cy;
        }
        EXPECT_FALSE(*rows.failed);
    }
}

// The reduction worked out plainly, one step after another over whole
// pictures: 2 x 2 means premultiplied by alpha as often as the picture stays
// at least twice the target, then a triangle filter as wide as one target
// pel, across every row into a full intermediate picture, then down.
pm::gpi::Surface ReferenceReduction(pm::gpi::Surface from, int cx, int cy) {
    using pm::gpi::Pixel;
    while (from.width >= 2 * cx && from.height >= 2 * cy) {
        pm::gpi::Surface half(from.width / 2, from.height / 2, 0);
        for (int y = 0; y < half.height; ++y)
            for (int x = 0; x < half.width; ++x) {
                uint32_t a = 0, c[3] = {0, 0, 0};
                for (int q = 0; q < 4; ++q) {
                    const Pixel p = from.Row(2 * y + q / 2)[2 * x + q % 2];
                    a += p >> 24;
                    for (int k = 0; k < 3; ++k) c[k] += (p >> 24) * ((p >> (16 - 8 * k)) & 0xFF);
                }
                Pixel o = 0;
                if (a != 0) {
                    o = ((a + 2) / 4) << 24;
                    for (int k = 0; k < 3; ++k) o |= ((c[k] + a / 2) / a) << (16 - 8 * k);
                }
                half.Row(y)[x] = o;
            }
        from = std::move(half);
    }
    struct Weights {
        int first;
        std::vector<float> w;
    };
    auto weights = [](int srcLen, int dstLen) {
        std::vector<Weights> all;
        const double scale = double(srcLen) / dstLen, radius = std::max(1.0, scale);
        for (int i = 0; i < dstLen; ++i) {
            const double centre = (i + 0.5) * scale - 0.5;
            const int lo = std::max(0, int(std::floor(centre - radius)) + 1);
            const int hi = std::min(srcLen - 1, int(std::ceil(centre + radius)) - 1);
            Weights t{lo, {}};
            double sum = 0;
            for (int j = lo; j <= hi; ++j) {
                const double w = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
                t.w.push_back(float(w));
                sum += w;
            }
            for (float& w : t.w) w = float(w / sum);
            all.push_back(t);
        }
        return all;
    };
    const std::vector<Weights> across = weights(from.width, cx), down = weights(from.height, cy);
    std::vector<float> mid(size_t(cx) * size_t(from.height) * 4);
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < cx; ++x) {
            float* m = &mid[(size_t(y) * size_t(cx) + size_t(x)) * 4];
            for (size_t k = 0; k < across[size_t(x)].w.size(); ++k) {
                const Pixel p = from.Row(y)[size_t(across[size_t(x)].first) + k];
                const float a = float(p >> 24) / 255.0f, w = across[size_t(x)].w[k];
                m[0] += w * a * float((p >> 16) & 0xFF);
                m[1] += w * a * float((p >> 8) & 0xFF);
                m[2] += w * a * float(p & 0xFF);
                m[3] += w * a;
            }
        }
    pm::gpi::Surface out(cx, cy, 0);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            float acc[4] = {0, 0, 0, 0};
            const Weights& t = down[size_t(y)];
            for (size_t k = 0; k < t.w.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    acc[c] += t.w[k] * mid[((size_t(t.first) + k) * size_t(cx) + size_t(x)) * 4 + size_t(c)];
            if (acc[3] <= 0) continue;
            auto ch = [&](float v) { return uint32_t(std::clamp(v / acc[3], 0.0f, 255.0f) + 0.5f); };
            const uint32_t a = uint32_t(std::clamp(acc[3] * 255.0f, 0.0f, 255.0f) + 0.5f);
            out.Row(y)[x] = (a << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
        }
    return out;
}

// Pictures the size of a desktop's are reduced in bands on several threads,
// each keeping only the few rows it works on: the pels are those of the plain
// reduction, at every band's edge, for opaque and for partly transparent
// pictures, taken whole or row by row.
TEST(RowDecode, LargeReductionsEqualThePlainReduction) {
    struct Case {
        const char* what;
        int width, height, cx, cy;
        bool translucent;
    } cases[] = {
        {"halved once, then filtered", 2500, 2000, 1200, 500, false},
        {"partly transparent", 2500, 2000, 1200, 500, true},
        {"halved twice", 4100, 1700, 1024, 400, false},
        {"filtered only", 1900, 1500, 1024, 1100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pm::gpi::Surface picture(c.width, c.height, 0);
        uint32_t seed = uint32_t(c.width + c.cy);
        for (pm::gpi::Pixel& p : picture.pixels) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t alpha = c.translucent ? (seed >> 30 == 0 ? 0u : seed >> 30 == 1 ? 0x80u : 0xFFu) : 0xFFu;
            p = alpha << 24 | ((seed >> 5) & 0xFFFFFF);
        }
        const pm::gpi::Surface expected = ReferenceReduction(picture, c.cx, c.cy);
        const pm::gpi::Surface whole = pm::gpi::Resample(picture, RECTL{0, 0, c.width, c.height}, c.cx, c.cy);
        const pm::gpi::Surface byRows = pm::gpi::ResampleRows(
            c.width, c.height, [&](int y, pm::gpi::Pixel* dst) { std::copy_n(picture.Row(y), c.width, dst); }, c.cx,
            c.cy);
        for (const pm::gpi::Surface* got : {&whole, &byRows}) {
            ASSERT_EQ(got->width, c.cx);
            ASSERT_EQ(got->height, c.cy);
            size_t differ = 0;
            for (size_t i = 0; i < expected.pixels.size(); ++i) differ += got->pixels[i] != expected.pixels[i];
            EXPECT_EQ(differ, 0u) << (got == &whole ? "the whole picture" : "row by row");
        }
    }
}

// A part of a reduction (a monitor's share of a picture scaled to cover
// the screen) has the very pels of that part of the whole reduction, taken
// from a surface or row by row, halved or not, at the edges and inside; rows
// that only the rest needs are not read (but by a picture so large that its
// first half is made whole).
TEST(RowDecode, APartOfAReductionIsThatPartOfTheWhole) {
    struct Case {
        const char* what;
        int width, height, cx, cy;
        RECTL part;
        bool readsAll;
    } cases[] = {
        {"filtered only, the middle band", 1900, 1500, 1024, 1100, {0, 300, 1024, 800}, false},
        {"halved once, a corner", 2500, 2000, 1200, 500, {900, 0, 1200, 120}, false},
        {"halved twice, the top rows", 4100, 1700, 1024, 400, {0, 390, 1024, 400}, true},
        {"enlarged, inside", 300, 200, 640, 480, {17, 33, 500, 401}, false},
        {"unchanged in size, a window", 320, 240, 320, 240, {10, 20, 300, 200}, false},
        {"the whole result", 900, 700, 400, 300, {0, 0, 400, 300}, false},
        {"reaching past the result", 900, 700, 400, 300, {350, 250, 500, 400}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pm::gpi::Surface picture(c.width, c.height, 0);
        uint32_t seed = uint32_t(c.width * 7 + c.cy);
        for (pm::gpi::Pixel& p : picture.pixels) p = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
        const pm::gpi::Surface whole = pm::gpi::Resample(picture, RECTL{0, 0, c.width, c.height}, c.cx, c.cy);
        const RECTL p{c.part.xLeft, c.part.yBottom, std::min<LONG>(c.part.xRight, c.cx),
                      std::min<LONG>(c.part.yTop, c.cy)};
        const int pw = p.xRight - p.xLeft, ph = p.yTop - p.yBottom;
        std::atomic<int> lowest{c.height}, highest{-1};
        auto rows = [&](int y, pm::gpi::Pixel* dst) {
            for (int v = lowest; y < v && !lowest.compare_exchange_weak(v, y);) {}
            for (int v = highest; y > v && !highest.compare_exchange_weak(v, y);) {}
            std::copy_n(picture.Row(y), c.width, dst);
        };
        for (const bool byRows : {false, true}) {
            SCOPED_TRACE(byRows ? "row by row" : "from the surface");
            pm::gpi::Surface got(pw, ph, 0x12345678u);
            std::vector<int> done(size_t(ph), 0);
            const pm::gpi::RowSink sink{[&](int y, pm::gpi::Pixel* scratch) { return y % 2 ? got.Row(y) : scratch; },
                                        [&](int y, pm::gpi::Pixel* row) {
                                            ++done[size_t(y)];
                                            if (row != got.Row(y)) std::copy_n(row, pw, got.Row(y));
                                        }};
            if (byRows)
                pm::gpi::ResampleRowsPart(c.width, c.height, rows, c.cx, c.cy, c.part, sink);
            else
                pm::gpi::ResamplePart(picture, c.cx, c.cy, c.part, sink);
            EXPECT_EQ(std::count(done.begin(), done.end(), 1), ph) << "every row once";
            size_t differ = 0;
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x) differ += got.Row(y)[x] != whole.Row(p.yBottom + y)[p.xLeft + x];
            EXPECT_EQ(differ, 0u);
        }
        // The source rows read lie within the part's reach (its rows'
        // share of the picture, and a filter's width of two rows' means).
        if (c.readsAll) continue;
        const double scale = double(c.height) / c.cy;
        EXPECT_GE(lowest, int(p.yBottom * scale) - 8);
        EXPECT_LE(highest, int(std::ceil(p.yTop * scale)) + 8);
    }
}

TEST(RowDecode, OtherDataIsLeftToTheWholeDecoder) {
    const std::vector<uint8_t> plain = MakeBitmap(40, 16, 16, 24, 0, {}, Noise(48 * 16, 7));
    std::vector<uint8_t> cut(plain.begin(), plain.end() - 5);
    const std::vector<uint8_t> rle = MakeBitmap(40, 16, 16, 8, 1, Palette(2), {0, 1});
    std::vector<uint8_t> array = {'B', 'A', 0, 0};
    array.insert(array.end(), plain.begin(), plain.end());
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'};
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
    } cases[] = {{"pels cut short", &cut}, {"RLE8", &rle}, {"a bitmap array", &array}, {"not a bitmap", &text}};
    pm::gpi::RowSource rows;
    for (const Case& c : cases) {
        const MemoryFile open(*c.bytes);
        EXPECT_FALSE(RowsOf(open, c.bytes->size(), &rows)) << c.what;
    }
    // A file cut short after its rows were found is refused, not shown
    // with a black tail.
    const MemoryFile open(plain);
    ASSERT_TRUE(RowsOf(open, plain.size(), &rows));
    ASSERT_EQ(::ftruncate(open.fd(), off_t(plain.size() - 100)), 0);
    pm::gpi::ResampleRows(rows.cx, rows.cy, rows.row, 4, 4);
    EXPECT_TRUE(*rows.failed);
}

}  // namespace
