// GIF through giflib, from memory: the first picture of the file (of an
// animation, its first frame) on the logical screen, with the frame's
// transparent colour as alpha 0 and the screen outside the frame clear.
// The records are read one at a time, so an animation's later frames are
// never decoded.
#include <gif_lib.h>

#include <cstring>

#include "PictureDecode.h"
#include "PictureLimits.h"

namespace pm::gpi {

namespace {

struct GifSource {
    std::span<const uint8_t> data;
    size_t at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* to, int n) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    const size_t count = std::min(size_t(n < 0 ? 0 : n), src->data.size() - src->at);
    std::memcpy(to, src->data.data() + src->at, count);
    src->at += count;
    return int(count);
}

// Closes the file whatever way the decoding ends.
struct GifFile {
    GifFileType* gif = nullptr;
    ~GifFile() {
        int ignored = 0;
        if (gif) DGifCloseFile(gif, &ignored);
    }
};

std::string Damaged(const GifFileType* gif) {
    return std::string("damaged GIF file: ") + (GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "unknown");
}

// Reads the first frame's rows into the screen; false when the data ends.
bool ReadFrame(GifFileType* gif, int transparent, Surface* screen, std::string* error) {
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) return Fail(error, "damaged GIF file: no colour table");
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0 || uint64_t(d.Left) + uint64_t(d.Width) > 65535 ||
        uint64_t(d.Top) + uint64_t(d.Height) > 65535 || !SizeAllowed(uint64_t(d.Width), uint64_t(d.Height)))
        return Fail(error, "damaged GIF file: a frame of an impossible size");
    std::vector<GifPixelType> line(size_t(d.Width));
    // An interlaced frame comes in four passes over its rows.
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
            if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return Fail(error, Damaged(gif));
            const int row = d.Top + y;
            if (row >= screen->height) continue;
            // The screen's top row is the surface's last.
            Pixel* dst = screen->Row(screen->height - 1 - row);
            for (int x = 0; x < d.Width && d.Left + x < screen->width; ++x) {
                const int index = line[size_t(x)];
                if (index == transparent) continue;
                if (index >= map->ColorCount) return Fail(error, "damaged GIF file: a colour beyond its table");
                const GifColorType& c = map->Colors[index];
                dst[d.Left + x] = Pack(c.Red, c.Green, c.Blue, 0xFF);
            }
        }
    }
    return true;
}

}  // namespace

bool LooksLikeGif(std::span<const uint8_t> bytes) {
    return bytes.size() >= 6 &&
           (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

bool DecodeGif(std::span<const uint8_t> bytes, Surface* out, std::string* error) {
    if (!LooksLikeGif(bytes)) return Fail(error, "not a GIF file");
    GifSource source{bytes, 0};
    int status = 0;
    GifFile file{DGifOpen(&source, ReadGifBytes, &status)};
    if (!file.gif)
        return Fail(error, std::string("damaged GIF file: ") + (GifErrorString(status) ? GifErrorString(status) : ""));
    GifFileType* gif = file.gif;
    if (!SizeAllowed(uint64_t(gif->SWidth), uint64_t(gif->SHeight)))
        return Fail(error, TooLarge("GIF", uint64_t(gif->SWidth), uint64_t(gif->SHeight)));
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Fail(error, Damaged(gif));
        if (type == TERMINATE_RECORD_TYPE) return Fail(error, "damaged GIF file: it holds no picture");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return Fail(error, Damaged(gif));
            // The graphic control block before the frame names its
            // transparent colour: flags, delay (2 bytes), index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Fail(error, Damaged(gif));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return Fail(error, "damaged GIF file: an unknown record");
        if (DGifGetImageDesc(gif) == GIF_ERROR) return Fail(error, Damaged(gif));
        Surface screen(gif->SWidth, gif->SHeight, 0);
        if (!ReadFrame(gif, transparent, &screen, error)) return false;
        *out = std::move(screen);
        return true;
    }
}

}  // namespace pm::gpi
