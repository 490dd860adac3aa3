// Only regular files up to the size limit are read, so a bad path (a
// device, a huge file) cannot take the memory.
#include "wp/LockupPicture.h"

#include <fstream>
#include <vector>

#include "dos/PathMap.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"

namespace pm::wp {

namespace {

constexpr uintmax_t kMaxPictureBytes = uintmax_t(64) << 20;

}  // namespace

std::optional<gpi::Surface> LoadScreenPicture(std::string_view os2Path, int cx, int cy, std::string* why)
{
    std::filesystem::path host;
    if (APIRET rc = dos::MapToHost(os2Path, host)) {
        *why = "not a valid path (error " + std::to_string(rc) + ")";
        return std::nullopt;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host, ec)) {
        *why = ec ? ec.message() : "no such file";
        return std::nullopt;
    }
    const uintmax_t size = std::filesystem::file_size(host, ec);
    if (ec || size > kMaxPictureBytes) {
        *why = ec ? ec.message() : "larger than a picture may be";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(host, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in || size_t(in.gcount()) != bytes.size()) {
        *why = "cannot be read whole";
        return std::nullopt;
    }
    gpi::Surface picture;
    if (!gpi::DecodePicture(bytes, &picture, why))
        return std::nullopt;
    if (cx > 0 && cy > 0 && (picture.width != cx || picture.height != cy))
        picture = gpi::Resample(picture, RECTL{0, 0, picture.width, picture.height}, cx, cy);
    return picture;
}

}  // namespace pm::wp
