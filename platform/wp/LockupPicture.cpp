// Only regular files up to the size limit are read, so a bad path (a
// device, a huge file) cannot take the memory.
#include "wp/LockupPicture.h"

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "dos/PathMap.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"

namespace pm::wp {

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
    if (picture.width <= 0 || picture.height <= 0) {
        *why = "an empty picture";
        return std::nullopt;
    }
    if (cx > 0 && cy > 0 && (picture.width != cx || picture.height != cy))
        picture = gpi::Resample(picture, RECTL{0, 0, picture.width, picture.height}, cx, cy);
    return picture;
}

FileStamp StampOf(std::string_view os2Path)
{
    std::filesystem::path host;
    struct stat st {};
    if (dos::MapToHost(os2Path, host) != NO_ERROR || ::stat(host.c_str(), &st) != 0)
        return FileStamp{};
    return FileStamp{uint64_t(st.st_dev),
                     uint64_t(st.st_ino),
                     uint64_t(st.st_size),
                     int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                     true};
}

}  // namespace pm::wp
