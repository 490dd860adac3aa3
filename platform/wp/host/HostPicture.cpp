// Files are read, not mapped: another program cutting the file short while
// it is decoded would end this process. Only regular files up to the size
// a picture may have are read.
#include "HostPicture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "dos/HostSettings.h"
#include "gpi/Bitmap.h"
#include "../LockupPicture.h"
#include "../SharedPicture.h"

namespace pm::wp::host {

namespace {

struct FitName {
    HostFit fit;
    const char* name;
};
constexpr FitName kFits[] = {
    {HostFit::Fill, "fill"},     {HostFit::Fit, "fit"},   {HostFit::Stretch, "stretch"},
    {HostFit::Center, "center"}, {HostFit::Tile, "tile"},
};

gpi::Pixel Over(gpi::Pixel p, gpi::Pixel background) {
    const uint32_t a = p >> 24;
    if (a == 0xFF) return p;
    auto mix = [&](int shift) {
        const uint32_t f = (p >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        return ((f * a + b * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

}  // namespace

const char* HostFitName(HostFit fit) {
    for (const FitName& f : kFits)
        if (f.fit == fit) return f.name;
    return "fill";
}

std::optional<HostFit> ChosenHostFit(std::string* why) {
    const std::string setting = dos::HostSetting("host_fit");
    if (setting.empty()) return HostFit::Fill;
    for (const FitName& f : kFits)
        if (setting == f.name) return f.fit;
    *why = "host_fit \"" + setting + "\" is none of fill, fit, stretch, center, tile";
    return std::nullopt;
}

HostPicture::~HostPicture() {
    if (fd_ >= 0) ::close(fd_);
}

bool HostPicture::Open(const std::filesystem::path& file, std::string* error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = Open(fd, file, error);
    ::close(fd);
    return ok;
}

bool HostPicture::Open(int fd, const std::filesystem::path& file, std::string* error) {
    file_ = file;
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        *error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || uintmax_t(st.st_size) > kMaxPictureBytes) {
        *error = file.string() + ": not a picture file of a sensible size";
        return false;
    }
    if (gpi::BitmapFileRows(fd_, uint64_t(st.st_size), &rows_)) return true;
    bytes_.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes_.size()) {
        const ssize_t n = ::pread(fd_, bytes_.data() + done, bytes_.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    if (done != bytes_.size()) {
        *error = file.string() + ": cannot be read whole";
        return false;
    }
    return true;
}

bool HostPicture::ReducibleSize(int* cx, int* cy) const { return !ByRows() && gpi::ReducibleSize(bytes_, cx, cy); }

bool HostPicture::Decode(std::string* error, int cxAtLeast, int cyAtLeast) {
    if (ByRows() || whole_) return true;
    struct stat st {};
    FileStamp stamp;
    if (::fstat(fd_, &st) == 0) stamp = StampOf(st);
    // The desktop decodes the same new file meanwhile: it is decoded once.
    std::string why;
    whole_ = SharedDecode(
        stamp, cxAtLeast, cyAtLeast,
        [&](std::string* why) -> std::optional<gpi::Surface> {
            gpi::Surface surface;
            if (!gpi::DecodePictureAtLeast(bytes_, &surface, why, cxAtLeast, cyAtLeast)) return std::nullopt;
            if (surface.width <= 0 || surface.height <= 0) {
                *why = "it is empty";
                return std::nullopt;
            }
            return surface;
        },
        &why);
    if (!whole_) {
        *error = file_.string() + " is not a picture: " + (why.empty() ? "it is empty" : why);
        return false;
    }
    return true;
}

int HostPicture::Width() const { return ByRows() ? rows_.cx : whole_ ? whole_->width : 0; }
int HostPicture::Height() const { return ByRows() ? rows_.cy : whole_ ? whole_->height : 0; }

bool HostPicture::Scaled(int cx, int cy, gpi::Surface* out, std::string* error) const {
    if (!ByRows() && !whole_) {
        *error = file_.string() + " is not decoded";
        return false;
    }
    if (!ByRows()) {
        *out = cx == whole_->width && cy == whole_->height
                   ? *whole_
                   : gpi::Resample(*whole_, RECTL{0, 0, whole_->width, whole_->height}, cx, cy);
        return true;
    }
    *out = gpi::ResampleRows(rows_.cx, rows_.cy, rows_.row, cx, cy);
    if (*rows_.failed) {
        *error = file_.string() + ": cannot be read whole";
        return false;
    }
    return true;
}

bool HostPicture::ScaledPart(int cx, int cy, const RECTL& part, const gpi::RowSink& sink, std::string* error) const {
    if (!ByRows() && !whole_) {
        *error = file_.string() + " is not decoded";
        return false;
    }
    if (!ByRows()) {
        gpi::ResamplePart(*whole_, cx, cy, part, sink);
        return true;
    }
    gpi::ResampleRowsPart(rows_.cx, rows_.cy, rows_.row, cx, cy, part, sink);
    if (*rows_.failed) {
        *error = file_.string() + ": cannot be read whole";
        return false;
    }
    return true;
}

void ScaledSize(HostFit fit, int w, int h, int cx, int cy, int* sw, int* sh) {
    switch (fit) {
    case HostFit::Stretch:
        *sw = cx;
        *sh = cy;
        return;
    case HostFit::Fill: {
        // Scaled to cover the area.
        const double s = std::max(double(cx) / w, double(cy) / h);
        *sw = std::max(cx, int(std::lround(w * s)));
        *sh = std::max(cy, int(std::lround(h * s)));
        return;
    }
    case HostFit::Fit: {
        const double s = std::min(double(cx) / w, double(cy) / h);
        *sw = std::clamp(int(std::lround(w * s)), 1, cx);
        *sh = std::clamp(int(std::lround(h * s)), 1, cy);
        return;
    }
    case HostFit::Center:
    case HostFit::Tile: break;
    }
    *sw = w;
    *sh = h;
}

bool LayOutInto(const HostPicture& picture, HostFit fit, int cx, int cy, gpi::Pixel background, const AreaPels& to,
                std::string* error) {
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0 || cx <= 0 || cy <= 0) {
        *error = "an empty picture or area";
        return false;
    }
    background |= 0xFF000000u;
    if (fit == HostFit::Tile) {
        gpi::Surface tile;
        if (!picture.Scaled(w, h, &tile, error)) return false;
        for (gpi::Pixel& p : tile.pixels) p = Over(p, background);
        // Rows count from the area's top, as the picture's do from its top.
        for (int y = 0; y < cy; ++y) {
            const gpi::Pixel* src = tile.Row(h - 1 - (cy - 1 - y) % h);
            for (int x = 0; x < cx; x += w) to(y, x, src, std::min(w, cx - x));
        }
        return true;
    }
    // The scaled picture's lower-left corner at (x0, y0) of the area: fill's
    // overhang is cropped evenly, fit's bars and center's margins are even.
    int sw = 0, sh = 0;
    ScaledSize(fit, w, h, cx, cy, &sw, &sh);
    const int x0 = (cx - sw) / 2, y0 = (cy - sh) / 2;
    const RECTL shown{std::max(0, -x0), std::max(0, -y0), std::min(sw, cx - x0), std::min(sh, cy - y0)};
    const int left = x0 + int(shown.xLeft), right = x0 + int(shown.xRight);
    const int bottom = y0 + int(shown.yBottom), top = y0 + int(shown.yTop);
    // The background where the picture leaves the area bare.
    const std::vector<gpi::Pixel> bare(size_t(cx), background);
    for (int y = 0; y < cy; ++y) {
        if (y < bottom || y >= top) {
            to(y, 0, bare.data(), cx);
            continue;
        }
        if (left > 0) to(y, 0, bare.data(), left);
        if (right < cx) to(y, right, bare.data(), cx - right);
    }
    if (left >= right || bottom >= top) return true;
    const gpi::RowSink sink{[](int, gpi::Pixel* scratch) { return scratch; },
                            [&](int y, gpi::Pixel* row) {
                                for (int x = 0; x < right - left; ++x) row[x] = Over(row[x], background);
                                to(bottom + y, left, row, right - left);
                            }};
    return picture.ScaledPart(sw, sh, shown, sink, error);
}

bool LayOut(const HostPicture& picture, HostFit fit, int cx, int cy, gpi::Pixel background, gpi::Surface* out,
            std::string* error) {
    gpi::Surface area(cx > 0 ? cx : 0, cy > 0 ? cy : 0, 0);
    if (!LayOutInto(
            picture, fit, cx, cy, background,
            [&](int y, int x, const gpi::Pixel* pels, int n) { std::copy_n(pels, n, area.Row(y) + x); }, error))
        return false;
    *out = std::move(area);
    return true;
}

}  // namespace pm::wp::host
