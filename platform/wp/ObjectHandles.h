// The Workplace Shell's handle table: the file system objects it knows, one
// record each, kept in the system profile as the value "BLOCK1" of the active
// handles application.
//
// The block starts with four bytes of upkeep (written as zero), then the
// records, each starting with its four-letter tag. All numbers are
// little-endian.
//   DRIV  +0 "DRIV"  +4 8 bytes of flags (zero)  +12 u32 volume serial
//         +16 4 bytes (zero)  +20 drive name ("C:\"), zero-terminated
//   NODE  +0 "NODE"  +4 u16 usage (1)  +6 u16 handle  +8 u16 parent handle
//         (0 for a drive's root)  +10 20 bytes (zero)  +30 u16 length of the
//         name  +32 the name (the last component: "C:" for a root), then a
//         zero byte
// Every record ends in the zero of its name, so each tag after the first is
// preceded by a zero byte. A drive's records follow its DRIV record, the root
// first. A folder object's handle is 0x0003 in the high word and its node's
// handle in the low word.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "os2def.h"

namespace pm::wp {

struct HandleNode {
    USHORT handle = 0;
    USHORT parent = 0;  // 0 for a drive's root
    std::string name;
};

struct HandleDrive {
    std::string name;  // "C:\"
    ULONG serial = 0;
    std::vector<HandleNode> nodes;  // the root first
};

// High word of the object handle of a file system object.
constexpr HOBJECT kFileSystemObject = 0x00030000;

std::vector<uint8_t> BuildHandleBlock(std::span<const HandleDrive> drives);

// Walks the records of a block and returns the name of the node with that
// handle. Nothing when there is no such node, or when the block is damaged
// (an unknown tag, a record or name running past the end): a damaged block
// is never read past its end.
std::optional<std::string> FindNodeName(std::span<const uint8_t> block, USHORT handle);

}  // namespace pm::wp
