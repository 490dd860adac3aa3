// The background picture. Pictures larger than kMaxPictureBytes are refused
// before they are read: no desktop picture needs more, and a bad path (a
// device, a huge file) must not take the memory.
#include "wp/Background.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "display/Display.h"
#include "dos/PathMap.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"
#include "pmgpi.h"

namespace pm::wp {

namespace {

constexpr uintmax_t kMaxPictureBytes = 64u << 20;

std::optional<gpi::Surface> g_picture;

bool ReadPictureFile(std::string_view os2Path, std::vector<uint8_t>* bytes, std::string* error)
{
    std::filesystem::path host;
    if (APIRET rc = dos::MapToHost(os2Path, host)) {
        *error = "not a valid path (error " + std::to_string(rc) + ")";
        return false;
    }
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "not a file";
        return false;
    }
    if (uintmax_t(st.st_size) > kMaxPictureBytes) {
        *error = "larger than a desktop picture may be";
        return false;
    }
    std::ifstream in(host, std::ios::binary);
    bytes->resize(size_t(st.st_size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(bytes->size()))) {
        *error = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace

bool LoadBackground(std::string_view os2Path, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadPictureFile(os2Path, &bytes, error))
        return false;
    gpi::Surface decoded;
    if (!gpi::DecodePicture(bytes, &decoded, error))
        return false;
    if (decoded.width <= 0 || decoded.height <= 0) {
        *error = "an empty picture";
        return false;
    }
    const int cx = display::ScreenWidth(), cy = display::ScreenHeight();
    if (cx > 0 && cy > 0 && (decoded.width != cx || decoded.height != cy))
        decoded = gpi::Resample(decoded, RECTL{0, 0, decoded.width, decoded.height}, cx, cy);
    g_picture = std::move(decoded);
    return true;
}

void ClearBackground()
{
    g_picture.reset();
}

const gpi::Surface* BackgroundPicture()
{
    return g_picture ? &*g_picture : nullptr;
}

void PaintBackground(HPS hps, const RECTL& rclPaint, const RECTL& rclWindow)
{
    RECTL rcl = rclPaint;
    WinFillRect(hps, &rcl, SYSCLR_BACKGROUND);
    if (!g_picture)
        return;
    const LONG cx = rclWindow.xRight - rclWindow.xLeft, cy = rclWindow.yTop - rclWindow.yBottom;
    // The kept copy is at screen size: only the part to paint is copied.
    if (g_picture->width == cx && g_picture->height == cy)
        gpi::DrawSurface(hps, *g_picture, &rclPaint, rclPaint);
    else
        gpi::DrawSurface(hps, *g_picture, nullptr, rclWindow);
}

}  // namespace pm::wp
