// The background picture, read through the lockup screen's picture reader
// (wp/LockupPicture.h), which refuses pictures larger than kMaxPictureBytes
// before they are read. The bitmap check below reads only the headers.
#include "Background.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "display/Display.h"
#include "dos/HostFile.h"
#include "dos/PathMap.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"
#include "pmgpi.h"
#include "BackgroundLoader.h"
#include "Desktop.h"
#include "LockupPicture.h"

namespace pm::wp {

namespace {

// Shared with the loader while it keeps a copy of it (KeptPicture.h).
std::shared_ptr<const gpi::Surface> g_picture;

uint32_t Le(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

bool CheckBackgroundHeader(std::string_view os2Path, bool* fLater, std::string* error) {
    *fLater = false;
    std::filesystem::path host;
    if (APIRET rc = dos::MapToHost(os2Path, host)) {
        *error = "not a valid path (error " + std::to_string(rc) + ")";
        return false;
    }
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = ::stat(host.c_str(), &st) != 0 ? std::strerror(errno) : "not a file";
        return false;
    }
    uint8_t head[64] = {};
    int fd = -1;
    if (int err = dos::OpenRegularFile(host, O_RDONLY, &fd)) {
        *error = err == dos::kNotARegularFile ? "not a file" : std::strerror(err);
        return false;
    }
    const ssize_t cbHead = std::max<ssize_t>(::pread(fd, head, sizeof head, 0), 0);
    const uint64_t cbFile = uint64_t(st.st_size);
    if (cbFile > kMaxPictureBytes) {
        ::close(fd);
        return true;  // refused by the decode, before it reads the file
    }
    // The host's picture formats: their headers only, a few bytes at a time.
    const gpi::HeaderCheck header = gpi::CheckPictureHeader(
        [fd, cbFile](uint64_t offset, void* to, size_t n) {
            return offset + n <= cbFile && ::pread(fd, to, n, off_t(offset)) == ssize_t(n);
        },
        cbFile, error);
    ::close(fd);
    if (header != gpi::HeaderCheck::NotThisKind) {
        *fLater = header == gpi::HeaderCheck::Good;
        return *fLater;
    }
    if (cbHead < 26 || head[0] != 'B' || head[1] != 'M') return true;  // decoded at once
    // A single bitmap: file header, then a 12-byte (1.x) or longer info header.
    const uint32_t offBits = Le(head + 10, 4), cbFix = Le(head + 14, 4);
    uint64_t cx = 0, cy = 0, bits = 0, compression = 0;
    if (cbFix == 12) {
        cx = Le(head + 18, 2), cy = Le(head + 20, 2), bits = Le(head + 24, 2);
    } else if (cbFix >= 16 && cbFix <= 124 && cbHead >= 30) {
        cx = Le(head + 18, 4), cy = Le(head + 22, 4), bits = Le(head + 28, 2);
        compression = cbFix >= 20 && cbHead >= 34 ? Le(head + 30, 4) : 0;
        if (int32_t(cy) < 0) cy = uint64_t(-int64_t(int32_t(cy)));
    } else {
        return true;
    }
    if (compression != 0 || cx == 0 || cy == 0 || cx > 32768 || cy > 32768 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return true;
    const uint64_t cbRow = (cx * bits + 31) / 32 * 4;
    if (offBits < 14 + cbFix || offBits + cbRow * cy > cbFile) {
        *error = "the bitmap's pels run past the end of the file";
        return false;
    }
    *fLater = true;
    return true;
}

std::optional<gpi::Surface> ReadBackground(std::string_view os2Path, std::string* error) {
    return LoadScreenPicture(os2Path, display::ScreenWidth(), display::ScreenHeight(), error);
}

void SetBackground(gpi::Surface picture, bool keep, std::optional<KeptSource> source) {
    g_picture = std::make_shared<const gpi::Surface>(std::move(picture));
    if (keep) KeepBackgroundLater(DesktopWindow(), g_picture, std::move(source));
}

void ClearBackground() { g_picture.reset(); }

const gpi::Surface* BackgroundPicture() { return g_picture.get(); }

void PaintBackground(HPS hps, const RECTL& rclPaint, const RECTL& rclWindow) {
    RECTL rcl = rclPaint;
    WinFillRect(hps, &rcl, SYSCLR_BACKGROUND);
    if (!g_picture) return;
    const LONG cx = rclWindow.xRight - rclWindow.xLeft, cy = rclWindow.yTop - rclWindow.yBottom;
    // The kept copy is at screen size: only the part to paint is copied.
    if (g_picture->width == cx && g_picture->height == cy)
        gpi::DrawSurface(hps, *g_picture, &rclPaint, rclPaint);
    else
        gpi::DrawSurface(hps, *g_picture, nullptr, rclWindow);
}

}  // namespace pm::wp
