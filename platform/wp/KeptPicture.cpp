// The file: "PMKEPT1\n"; the width and height (4 bytes each); the length of
// the source's path (4 bytes, 0 when the picture names no source) and, when
// there is one, its device, inode, size, modification and change times (8
// bytes each) and the path; then width x height pels of 4 bytes
// (0xAARRGGBB), bottom row first. Every number little-endian. Raw pels: at
// the screen's size they are written and read back faster than any
// compressed form (docs/performance.md).
#include "KeptPicture.h"

#include <sys/stat.h>

#include <bit>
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
constexpr size_t kHeader = sizeof kMagic + 12;
constexpr size_t kStampBytes = 40;
constexpr uint32_t kMaxPath = 4096;
constexpr uint32_t kMaxSide = 32768;
constexpr uint64_t kMaxPels = uint64_t(64) << 20;

uint64_t Le(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void Put64(std::vector<uint8_t>& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::filesystem::path KeptFile() { return dos::PrefixDir() / "cache" / "desktop-picture"; }

// The kept file opened at its pels, with what its header says; false, with
// the reason, when there is none or it is damaged.
struct Kept {
    std::ifstream in;
    uint32_t width = 0, height = 0;
    std::optional<KeptSource> source;
};

bool OpenKept(Kept* k, std::string* why) {
    const std::filesystem::path file = KeptFile();
    k->in.open(file, std::ios::binary);
    uint8_t head[kHeader];
    if (!k->in || !k->in.read(reinterpret_cast<char*>(head), sizeof head)) {
        *why = "no picture was kept";
        return false;
    }
    k->width = uint32_t(Le(head + 8, 4));
    k->height = uint32_t(Le(head + 12, 4));
    const uint32_t cbPath = uint32_t(Le(head + 16, 4));
    const uint64_t cbSource = cbPath ? kStampBytes + cbPath : 0;
    struct stat st {};
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0 || k->width == 0 || k->height == 0 || k->width > kMaxSide ||
        k->height > kMaxSide || uint64_t(k->width) * k->height > kMaxPels || cbPath > kMaxPath ||
        ::stat(file.c_str(), &st) != 0 ||
        uint64_t(st.st_size) != kHeader + cbSource + uint64_t(k->width) * k->height * 4) {
        *why = file.string() + " is damaged";
        return false;
    }
    if (cbPath) {
        std::vector<uint8_t> s(static_cast<size_t>(cbSource));
        if (!k->in.read(reinterpret_cast<char*>(s.data()), std::streamsize(s.size()))) {
            *why = file.string() + " is cut short";
            return false;
        }
        const uint8_t* p = s.data();
        k->source = KeptSource{
            std::string(reinterpret_cast<const char*>(p + kStampBytes), cbPath),
            FileStamp{Le(p, 8), Le(p + 8, 8), Le(p + 16, 8), int64_t(Le(p + 24, 8)), int64_t(Le(p + 32, 8)), true}};
    }
    return true;
}

// The file keeps each pel as the four bytes of 0xAARRGGBB, little-endian:
// on a little-endian machine that is a surface's own memory, so the pels
// are read and written as one block, without a copy of them in between.
constexpr bool kPelsAsInMemory = std::endian::native == std::endian::little;

std::optional<gpi::Surface> ReadPels(Kept& k, int cx, int cy, std::string* why) {
    gpi::Surface picture;
    picture.width = int(k.width);
    picture.height = int(k.height);
    picture.pixels.resize(size_t(k.width) * size_t(k.height));  // left unset: every pel is read below
    if (!k.in.read(reinterpret_cast<char*>(picture.pixels.data()),
                   std::streamsize(picture.pixels.size() * sizeof(gpi::Pixel)))) {
        *why = KeptFile().string() + " is cut short";
        return std::nullopt;
    }
    if constexpr (!kPelsAsInMemory) {
        for (gpi::Pixel& p : picture.pixels) p = gpi::Pixel(Le(reinterpret_cast<const uint8_t*>(&p), 4));
    }
    if (cx > 0 && cy > 0 && (picture.width != cx || picture.height != cy))
        picture = gpi::Resample(picture, RECTL{0, 0, picture.width, picture.height}, cx, cy);
    return picture;
}

// The pels in the file's order, through w: straight from the surface, or a
// row at a time in the file's byte order.
int WritePels(dos::AtomicWriter& w, const gpi::Surface& picture) {
    if constexpr (kPelsAsInMemory) {
        return w.Write(
            {reinterpret_cast<const uint8_t*>(picture.pixels.data()), picture.pixels.size() * sizeof(gpi::Pixel)});
    } else {
        std::vector<uint8_t> row(size_t(picture.width) * 4);
        for (int y = 0; y < picture.height; ++y) {
            const gpi::Pixel* from = picture.Row(y);
            for (int x = 0; x < picture.width; ++x) Put32(row, size_t(x) * 4, from[x]);
            if (int rc = w.Write(row)) return rc;
        }
        return 0;
    }
}

}  // namespace

bool KeepPicture(const gpi::Surface& picture, const std::optional<KeptSource>& source, std::string* error) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
        *error = "an empty picture is not kept";
        return false;
    }
    const std::string path = source && source->file.size() <= kMaxPath ? source->file : std::string();
    const size_t cbSource = path.empty() ? 0 : kStampBytes + path.size();
    const std::filesystem::path file = KeptFile();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::vector<uint8_t> head(kHeader + cbSource);
    std::memcpy(head.data(), kMagic, sizeof kMagic);
    Put32(head, 8, uint32_t(picture.width));
    Put32(head, 12, uint32_t(picture.height));
    Put32(head, 16, uint32_t(path.size()));
    if (!path.empty()) {
        size_t at = kHeader;
        const FileStamp& s = source->stamp;
        for (uint64_t v : {s.device, s.inode, s.size, uint64_t(s.modifiedNs), uint64_t(s.changedNs)}) {
            Put64(head, at, v);
            at += 8;
        }
        std::memcpy(head.data() + at, path.data(), path.size());
    }
    // The header, then the pels from the picture itself: no 8 MB copy of a
    // screen's pels is made for the file.
    dos::AtomicWriter w;
    int rc = w.Open(file, 0600);
    if (!rc) rc = w.Write(head);
    if (!rc) rc = WritePels(w, picture);
    if (!rc) rc = w.Commit();
    if (rc) {
        *error = file.string() + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

std::optional<gpi::Surface> KeptPicture(int cx, int cy, std::string* why) {
    Kept k;
    if (!OpenKept(&k, why)) return std::nullopt;
    return ReadPels(k, cx, cy, why);
}

std::optional<gpi::Surface> KeptPictureOf(const KeptSource& source, int cx, int cy) {
    Kept k;
    std::string why;
    if (!source.stamp.exists || !OpenKept(&k, &why) || k.source != source || int(k.width) != cx || int(k.height) != cy)
        return std::nullopt;
    return ReadPels(k, cx, cy, &why);
}

}  // namespace pm::wp
