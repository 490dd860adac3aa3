// Only regular files up to the size limit are read, so a bad path (a
// device, a huge file) cannot take the memory.
#include "LockupPicture.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "dos/HostFile.h"
#include "dos/PathMap.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"
#include "SharedPicture.h"

namespace pm::wp {

std::optional<gpi::Surface> LoadScreenPicture(std::string_view os2Path, int cx, int cy, std::string* why) {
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
    // Files are read, not mapped: another program cutting the file short
    // while it decodes would end this process.
    // What stands at the path now is checked as it is opened, without waiting.
    int fd = -1;
    if (int err = dos::OpenRegularFile(host, O_RDONLY, &fd)) {
        *why = err == dos::kNotARegularFile ? "not a file" : std::strerror(err);
        return std::nullopt;
    }
    std::optional<gpi::Surface> picture = LoadScreenPictureFrom(fd, cx, cy, why);
    ::close(fd);
    return picture;
}

std::optional<gpi::Surface> LoadScreenPictureFrom(int fd, int cx, int cy, std::string* why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uintmax_t(st.st_size) > kMaxPictureBytes) {
        *why = "cannot be read whole";
        return std::nullopt;
    }
    const size_t cb = size_t(st.st_size);
    // A plain bitmap is decoded row by row, each row read from the file
    // when it is needed, into its reduction; any other picture whole.
    gpi::RowSource rows;
    if (cx > 0 && cy > 0 && gpi::BitmapFileRows(fd, cb, &rows)) {
        gpi::Surface picture = gpi::ResampleRows(rows.cx, rows.cy, rows.row, cx, cy);
        if (*rows.failed) {
            *why = "cannot be read whole";
            return std::nullopt;
        }
        return picture;
    }
    // Any other picture is decoded whole, once for all who show this file
    // now (the host desktop's hand-over too), then scaled.
    auto decode = [&](std::string* why) -> std::optional<gpi::Surface> {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[cb ? cb : 1]);
        size_t done = 0;
        while (done < cb) {
            const ssize_t n = ::pread(fd, bytes.get() + done, cb - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        if (done != cb) {
            *why = "cannot be read whole";
            return std::nullopt;
        }
        gpi::Surface picture;
        if (!gpi::DecodePictureAtLeast({bytes.get(), cb}, &picture, why, cx, cy)) return std::nullopt;
        if (picture.width <= 0 || picture.height <= 0) {
            *why = "an empty picture";
            return std::nullopt;
        }
        return picture;
    };
    std::shared_ptr<const gpi::Surface> whole = SharedDecode(StampOf(st), cx, cy, decode, why);
    if (!whole) return std::nullopt;
    gpi::Surface picture = cx > 0 && cy > 0 && (whole->width != cx || whole->height != cy)
                               ? gpi::Resample(*whole, RECTL{0, 0, whole->width, whole->height}, cx, cy)
                               : *whole;
    whole.reset();
    // The decoders (JPEG's above all) work in many small blocks, freed by
    // now; the heap keeps their pages unless asked to give them back.
    ::malloc_trim(0);
    return picture;
}

FileStamp StampOf(std::string_view os2Path) {
    std::filesystem::path host;
    struct stat st {};
    if (dos::MapToHost(os2Path, host) != NO_ERROR || ::stat(host.c_str(), &st) != 0) return FileStamp{};
    return StampOf(st);
}

FileStamp StampOf(const struct stat& st) {
    return FileStamp{uint64_t(st.st_dev),
                     uint64_t(st.st_ino),
                     uint64_t(st.st_size),
                     int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                     true};
}

}  // namespace pm::wp
