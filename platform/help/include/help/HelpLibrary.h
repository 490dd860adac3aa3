// The help library: the panels a help instance shows, and the binary file
// they are kept in.
//
// File layout (all numbers little-endian):
//
//   header, 20 bytes
//     0  magic "HLP" 0x1A
//     4  u16 version (1)
//     6  u16 header size (20)
//     8  u32 file length, header included
//    12  u32 number of records
//    16  u32 CRC-32 of every byte after the header
//   records, one after another up to the file length
//     0  u16 type: 1 library title, 2 panel
//     2  u16 0
//     4  u32 body length
//     8  body
//   title body: the title's bytes
//   panel body
//     0  u16 panel id (1 to 65535)
//     2  u16 number of links
//     4  u16 name length
//     6  u16 title length
//     8  u32 text length
//    12  name, title, text bytes, then one u16 panel id per link
//
// Strings carry no terminator. Text paragraphs are separated by '\n'. A
// panel body must be exactly as long as its fields say; a file whose lengths,
// record count, CRC or link targets do not agree is refused as a whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os2def.h"

namespace pm::help {

struct Panel {
    USHORT id = 0;
    std::string name;  // may be empty; HM_PANELNAME finds a panel by it
    std::string title;
    std::string text;
    std::vector<USHORT> links;  // ids of panels this one refers to
};

struct Library {
    std::string title;
    std::vector<Panel> panels;  // in the order of the source

    const Panel* FindById(USHORT id) const;
    // Names compare without regard to letter case.
    const Panel* FindByName(std::string_view name) const;
};

inline constexpr uint8_t kMagic[4] = {'H', 'L', 'P', 0x1A};
inline constexpr USHORT kVersion = 1;
inline constexpr size_t kHeaderSize = 20;
inline constexpr USHORT kRecordTitle = 1;
inline constexpr USHORT kRecordPanel = 2;

// Checks that a library is fit to be written: ids unique and non-zero, names
// unique, every link pointing at a panel of the library, every field within
// its length limit. false with a message otherwise.
bool ValidateLibrary(const Library& lib, std::string* error);

// The file image of a valid library.
std::vector<uint8_t> SerializeLibrary(const Library& lib);

// Reads a file image. false with a message, and *out untouched, when the
// image is damaged in any way; nothing is read past the end of data.
bool ParseLibrary(std::span<const uint8_t> data, Library* out, std::string* error);

// Loads a library file from a host path. Returns 0, or the Help Manager
// error: HMERR_OPEN_LIB_FILE when it cannot be opened, HMERR_READ_LIB_FILE
// when it cannot be read or is damaged.
ULONG LoadLibraryFile(const std::filesystem::path& path, Library* out, std::string* error);

// Writes a library file atomically: a temporary file beside it, flushed,
// then renamed over the target.
bool WriteLibraryFile(const std::filesystem::path& path, const Library& lib, std::string* error);

uint32_t Crc32(std::span<const uint8_t> data);

}  // namespace pm::help
