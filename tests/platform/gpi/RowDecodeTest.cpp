// A plain bitmap decoded row by row into its reduction gives the very pels
// of decoding it whole and then resampling, for every pel format and row
// order; data the row decoder does not take is left to the whole decoder.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "BitmapFiles.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"

namespace {

using gpitest::MakeBitmap;

std::vector<uint8_t> Noise(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return v;
}

std::vector<uint32_t> Palette(int n)
{
    std::vector<uint32_t> pal;
    for (int i = 0; i < n; ++i) pal.push_back(uint32_t(i) * 0x010307u * 37u & 0xFFFFFF);
    return pal;
}

// A file holding the bytes, open for reading; closed when it goes.
class MemoryFile {
public:
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : fd_(::memfd_create("bitmap", MFD_CLOEXEC))
    {
        EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    ~MemoryFile() { ::close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

bool RowsOf(const MemoryFile& file, size_t cb, pm::gpi::RowSource* rows)
{
    return pm::gpi::BitmapFileRows(file.fd(), cb, rows);
}

TEST(RowDecode, ReductionsEqualDecodingWholeThenResampling)
{
    constexpr int cx = 37, cy = 23;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t stride = (size_t(cx) * size_t(c.bits) + 31) / 32 * 4;
        std::vector<uint8_t> file = MakeBitmap(c.cbFix, cx, cy, c.bits, 0, c.bits <= 8 ? Palette(1 << c.bits) : std::vector<uint32_t>{},
                                               Noise(stride * cy, uint32_t(c.bits)));
        if (c.topDown)
            gpitest::Put32(file, 22, uint32_t(-cy));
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

TEST(RowDecode, OtherDataIsLeftToTheWholeDecoder)
{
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
