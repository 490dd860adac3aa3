// XPM reading and OS/2 bitmap writing for the resource compiler.
//
// Layout written (all little-endian, offsets from the start of the file):
//   bitmap array header "BA": type, size of this header with the embedded
//   file header (92), offset of the next entry (0: the only one), display
//   width and height (0: device independent);
//   file header "BM"/"CI"/"CP": type, its size (78), hotspot x and y, offset
//   of the pels; a 64-byte 2.x info header; the palette in 4-byte entries.
#include "Picture.h"

#include <map>

#include "res/Format.h"

namespace pmrc {

namespace {

using pm::res::format::Writer;

constexpr uint32_t kInfoSize = 64;
constexpr uint32_t kFileHeaderSize = 14 + kInfoSize;
constexpr uint32_t kArrayHeaderSize = 14 + kFileHeaderSize;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The colour of an XPM colour line after its key characters: "c #RRGGBB",
// "c None", or a few named colours.
bool ParseColour(std::string_view spec, uint32_t* rgb, bool* none) {
    size_t c = spec.find(" c ");
    if (c == std::string_view::npos) c = spec.find("\tc ");
    if (c == std::string_view::npos) return false;
    std::string_view v = spec.substr(c + 3);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    size_t end = v.find_first_of(" \t");
    if (end != std::string_view::npos) v = v.substr(0, end);
    *none = false;
    if (v == "None" || v == "none") {
        *none = true;
        *rgb = 0;
        return true;
    }
    static const std::map<std::string_view, uint32_t> kNamed = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x00FF00}, {"blue", 0x0000FF}};
    if (auto it = kNamed.find(v); it != kNamed.end()) {
        *rgb = it->second;
        return true;
    }
    if (v.size() != 7 || v[0] != '#') return false;
    uint32_t value = 0;
    for (size_t i = 1; i < 7; ++i) {
        int d = HexDigit(v[i]);
        if (d < 0) return false;
        value = value * 16 + uint32_t(d);
    }
    *rgb = value;
    return true;
}

int BitsFor(size_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 16) return 4;
    if (colours <= 256) return 8;
    return 0;
}

uint32_t RowBytes(int width, int bits) { return uint32_t((width * bits + 31) / 32 * 4); }

// Pels packed bottom row first, rows padded to 4 bytes.
void PackPels(const Picture& pic, int bits, std::vector<uint8_t>* out) {
    uint32_t row = RowBytes(pic.width, bits);
    for (int y = pic.height - 1; y >= 0; --y) {
        std::vector<uint8_t> line(row, 0);
        for (int x = 0; x < pic.width; ++x) {
            uint8_t v = pic.pels[size_t(y) * size_t(pic.width) + size_t(x)];
            int bit = x * bits;
            line[size_t(bit / 8)] |= uint8_t(v << (8 - bits - bit % 8));
        }
        out->insert(out->end(), line.begin(), line.end());
    }
}

void InfoHeader(Writer& w, uint32_t cx, uint32_t cy, int bits, uint32_t cbImage, uint32_t colours) {
    w.U32(kInfoSize);
    w.U32(cx);
    w.U32(cy);
    w.U16(1);  // planes
    w.U16(uint16_t(bits));
    w.U32(0);  // no compression
    w.U32(cbImage);
    w.U32(0);  // resolutions
    w.U32(0);
    w.U32(colours);                        // colours used
    w.U32(0);                              // all important
    for (int i = 0; i < 4; ++i) w.U16(0);  // units, reserved, recording, rendering
    for (int i = 0; i < 4; ++i) w.U32(0);  // halftoning sizes, encoding, identifier
}

void ArrayHeader(Writer& w) {
    w.Bytes("BA", 2);
    w.U32(kArrayHeaderSize);
    w.U32(0);  // the only entry
    w.U16(0);
    w.U16(0);
}

void FileHeader(Writer& w, const char* type, int xHot, int yHot, uint32_t offBits) {
    w.Bytes(type, 2);
    w.U32(kFileHeaderSize);
    w.U16(uint16_t(int16_t(xHot)));
    w.U16(uint16_t(int16_t(yHot)));
    w.U32(offBits);
}

void Palette(Writer& w, const std::vector<uint32_t>& palette, size_t entries) {
    for (size_t i = 0; i < entries; ++i) {
        uint32_t rgb = i < palette.size() ? palette[i] : 0;
        w.U8(uint8_t(rgb));
        w.U8(uint8_t(rgb >> 8));
        w.U8(uint8_t(rgb >> 16));
        w.U8(0);
    }
}

}  // namespace

bool ParseXpm(std::string_view text, Picture* out, std::string* error) {
    // The quoted strings, in order; comments are skipped.
    std::vector<std::string_view> strings;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "/*") == 0) {
            size_t e = text.find("*/", i + 2);
            if (e == std::string_view::npos) break;
            i = e + 2;
        } else if (text[i] == '"') {
            size_t e = text.find('"', i + 1);
            if (e == std::string_view::npos) {
                *error = "unterminated string in picture";
                return false;
            }
            strings.push_back(text.substr(i + 1, e - i - 1));
            i = e + 1;
        } else {
            ++i;
        }
    }
    if (strings.empty()) {
        *error = "no XPM values line";
        return false;
    }
    int w = 0, h = 0, n = 0, cpp = 0, xh = -1, yh = -1;
    std::string values(strings[0]);
    int got = std::sscanf(values.c_str(), "%d %d %d %d %d %d", &w, &h, &n, &cpp, &xh, &yh);
    if (got < 4 || w <= 0 || h <= 0 || w > 4096 || h > 4096 || n <= 0 || n > 256 || cpp < 1 || cpp > 2) {
        *error = "bad XPM values line \"" + values + "\"";
        return false;
    }
    if (strings.size() != size_t(1 + n + h)) {
        *error = "XPM has " + std::to_string(strings.size()) + " strings, expected " + std::to_string(1 + n + h);
        return false;
    }
    Picture pic;
    pic.width = w;
    pic.height = h;
    if (got >= 6) {
        pic.xHotspot = xh;
        pic.yHotspot = yh;
    }
    std::map<std::string, uint8_t> keys;
    for (int i = 0; i < n; ++i) {
        std::string_view line = strings[size_t(1 + i)];
        if (line.size() < size_t(cpp)) {
            *error = "short XPM colour line";
            return false;
        }
        uint32_t rgb = 0;
        bool none = false;
        if (!ParseColour(line.substr(size_t(cpp)), &rgb, &none)) {
            *error = "bad XPM colour line \"" + std::string(line) + "\"";
            return false;
        }
        if (none) pic.transparent = i;
        keys[std::string(line.substr(0, size_t(cpp)))] = uint8_t(i);
        pic.palette.push_back(rgb);
    }
    pic.pels.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        std::string_view row = strings[size_t(1 + n + y)];
        if (row.size() != size_t(w) * size_t(cpp)) {
            *error = "XPM row " + std::to_string(y + 1) + " has " + std::to_string(row.size() / size_t(cpp)) +
                     " pels, expected " + std::to_string(w);
            return false;
        }
        for (int x = 0; x < w; ++x) {
            auto it = keys.find(std::string(row.substr(size_t(x * cpp), size_t(cpp))));
            if (it == keys.end()) {
                *error = "XPM row " + std::to_string(y + 1) + " uses an undefined colour";
                return false;
            }
            pic.pels.push_back(it->second);
        }
    }
    *out = std::move(pic);
    return true;
}

bool EncodeBitmapArray(const Picture& pic, std::vector<uint8_t>* out, std::string* error) {
    if (pic.transparent >= 0) {
        *error = "a bitmap cannot have a transparent colour";
        return false;
    }
    int bits = BitsFor(pic.palette.size());
    size_t entries = size_t(1) << bits;
    uint32_t cbImage = RowBytes(pic.width, bits) * uint32_t(pic.height);
    uint32_t offBits = kArrayHeaderSize + uint32_t(entries) * 4;
    out->clear();
    Writer w(out);
    ArrayHeader(w);
    FileHeader(w, "BM", 0, 0, offBits);
    InfoHeader(w, uint32_t(pic.width), uint32_t(pic.height), bits, cbImage, uint32_t(pic.palette.size()));
    Palette(w, pic.palette, entries);
    PackPels(pic, bits, out);
    return true;
}

bool EncodeColorIcon(const Picture& pic, bool pointer, std::vector<uint8_t>* out, std::string* error) {
    size_t colours = pic.palette.size();
    int bits = BitsFor(colours);
    if (bits == 0) {
        *error = "too many colours for an icon";
        return false;
    }
    // The transparent colour's pels are drawn from index 0 under an AND mask
    // of 1, so the colour bitmap never needs the "None" entry itself.
    Picture colour = pic;
    if (pic.transparent >= 0) {
        for (auto& p : colour.pels) {
            if (p == pic.transparent) p = 0;
        }
    }
    // Mask: rows bottom-up; the lower half is the XOR mask (all 0), the
    // upper half the AND mask (1 where the picture is transparent).
    Picture mask;
    mask.width = pic.width;
    mask.height = pic.height * 2;
    mask.pels.assign(size_t(mask.width) * size_t(mask.height), 0);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            bool clear = pic.pels[size_t(y) * size_t(pic.width) + size_t(x)] == pic.transparent;
            // Top-down row y of the picture is row y of the mask's upper half.
            mask.pels[size_t(y) * size_t(pic.width) + size_t(x)] = clear ? 1 : 0;
        }
    }
    const uint32_t maskBytes = RowBytes(mask.width, 1) * uint32_t(mask.height);
    const uint32_t colourBytes = RowBytes(pic.width, bits) * uint32_t(pic.height);
    const size_t entries = size_t(1) << bits;
    const uint32_t maskHeaderAt = 14;
    const uint32_t colourHeaderAt = maskHeaderAt + kFileHeaderSize + 2 * 4;
    const uint32_t maskBitsAt = colourHeaderAt + kFileHeaderSize + uint32_t(entries) * 4;
    const uint32_t colourBitsAt = maskBitsAt + maskBytes;
    int xHot = pic.xHotspot >= 0 ? pic.xHotspot : pic.width / 2;
    // XPM counts the hotspot from the top; PM from the bottom.
    int yHot = pic.yHotspot >= 0 ? pic.height - 1 - pic.yHotspot : pic.height / 2;
    const char* type = pointer ? "CP" : "CI";

    out->clear();
    Writer w(out);
    ArrayHeader(w);
    FileHeader(w, type, xHot, yHot, maskBitsAt);
    InfoHeader(w, uint32_t(mask.width), uint32_t(mask.height), 1, maskBytes, 2);
    Palette(w, {0x000000, 0xFFFFFF}, 2);
    FileHeader(w, type, xHot, yHot, colourBitsAt);
    InfoHeader(w, uint32_t(pic.width), uint32_t(pic.height), bits, colourBytes, uint32_t(colours));
    Palette(w, colour.palette, entries);
    // The mask picture above is top-down with the AND half first, which
    // PackPels (bottom row first) turns into XOR rows first, AND rows after.
    PackPels(mask, 1, out);
    PackPels(colour, bits, out);
    return true;
}

}  // namespace pmrc
