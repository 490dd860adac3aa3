// Pictures for the resource compiler: XPM text in, OS/2 bitmap arrays out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pmrc {

struct Picture {
    int width = 0;
    int height = 0;
    int xHotspot = -1, yHotspot = -1;  // from the XPM header, -1 when not given
    std::vector<uint32_t> palette;     // 0x00RRGGBB
    int transparent = -1;              // palette index of "None", -1 if none
    std::vector<uint8_t> pels;         // palette indexes, top row first
};

// Parses XPM text (the C-array form: quoted strings in order: the values
// line, the colour lines, the rows). False with a message on bad input.
bool ParseXpm(std::string_view text, Picture* out, std::string* error);

// A bitmap array ("BA") holding one bitmap ("BM") with 2.x headers; 1, 4 or
// 8 bits per pel as the palette needs. A transparent colour is refused.
bool EncodeBitmapArray(const Picture& pic, std::vector<uint8_t>* out, std::string* error);

// A bitmap array holding one colour icon or pointer ("CI", or "CP" for a
// pointer): the double-height AND/XOR mask, then the colour bitmap.
bool EncodeColorIcon(const Picture& pic, bool pointer, std::vector<uint8_t>* out, std::string* error);

}  // namespace pmrc
