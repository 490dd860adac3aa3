// The file: "PMKEPT1\n", the width and height (4 bytes each, little-endian),
// then width x height pels of 4 bytes (0xAARRGGBB, little-endian), bottom
// row first. Raw pels: at the screen's size it is written and read back
// faster than any compressed form (docs/performance.md).
#include "KeptPicture.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "dos/AtomicFile.h"
#include "dos/Settings.h"
#include "gpi/Bitmap.h"
#include "LittleEndian.h"

namespace pm::wp {

namespace {

constexpr char kMagic[8] = {'P', 'M', 'K', 'E', 'P', 'T', '1', '\n'};
constexpr size_t kHeader = sizeof kMagic + 8;
constexpr uint32_t kMaxSide = 32768;
constexpr uint64_t kMaxPels = uint64_t(64) << 20;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::filesystem::path KeptFile() { return dos::PrefixDir() / "cache" / "desktop-picture"; }

}  // namespace

bool KeepPicture(const gpi::Surface& picture, std::string* error) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
        *error = "an empty picture is not kept";
        return false;
    }
    const std::filesystem::path file = KeptFile();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::vector<uint8_t> bytes(kHeader + picture.pixels.size() * 4);
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    Put32(bytes, 8, uint32_t(picture.width));
    Put32(bytes, 12, uint32_t(picture.height));
    size_t at = kHeader;
    for (gpi::Pixel p : picture.pixels) {
        Put32(bytes, at, p);
        at += 4;
    }
    if (int rc = dos::WriteFileAtomic(file, bytes, 0600)) {
        *error = file.string() + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

std::optional<gpi::Surface> KeptPicture(int cx, int cy, std::string* why) {
    const std::filesystem::path file = KeptFile();
    std::ifstream in(file, std::ios::binary);
    uint8_t head[kHeader];
    if (!in || !in.read(reinterpret_cast<char*>(head), sizeof head)) {
        *why = "no picture was kept";
        return std::nullopt;
    }
    const uint32_t width = Le32(head + 8), height = Le32(head + 12);
    struct stat st {};
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0 || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide || uint64_t(width) * height > kMaxPels || ::stat(file.c_str(), &st) != 0 ||
        uint64_t(st.st_size) != kHeader + uint64_t(width) * height * 4) {
        *why = file.string() + " is damaged";
        return std::nullopt;
    }
    gpi::Surface picture{int(width), int(height)};
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int y = 0; y < int(height); ++y) {
        if (!in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()))) {
            *why = file.string() + " is cut short";
            return std::nullopt;
        }
        gpi::Pixel* dst = picture.Row(y);
        for (uint32_t x = 0; x < width; ++x) dst[x] = Le32(row.data() + size_t(x) * 4);
    }
    if (cx > 0 && cy > 0 && (picture.width != cx || picture.height != cy))
        picture = gpi::Resample(picture, RECTL{0, 0, picture.width, picture.height}, cx, cy);
    return picture;
}

}  // namespace pm::wp
