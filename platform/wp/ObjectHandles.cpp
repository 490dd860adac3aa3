// Writing and walking the handle table's records (layout in ObjectHandles.h).
#include "ObjectHandles.h"

#include <cstring>

#include "LittleEndian.h"

namespace pm::wp {

namespace {

constexpr size_t kUpkeepBytes = 4;
constexpr size_t kDriveNameOffset = 20;
constexpr size_t kNodeNameOffset = 32;
constexpr size_t kNodeNameLengthOffset = 30;
constexpr USHORT kNodeUsage = 1;

// Grows the block by one record: a zeroed fixed part, the tag over its first four bytes (so fixed
// is at least 4), then the name and its zero. *at is an offset, not a pointer, because later
// growth may move the bytes; fields the caller does not fill through it stay zero.
void AppendRecord(std::vector<uint8_t>& out, const char* tag, size_t fixed, const std::string& name, size_t* at) {
    *at = out.size();
    out.resize(out.size() + fixed, 0);
    std::memcpy(out.data() + *at, tag, 4);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

}  // namespace

std::vector<uint8_t> BuildHandleBlock(std::span<const HandleDrive> drives) {
    std::vector<uint8_t> out(kUpkeepBytes, 0);
    for (const HandleDrive& drive : drives) {
        size_t at = 0;
        AppendRecord(out, "DRIV", kDriveNameOffset, drive.name, &at);
        // Written before the nodes, which reuse at for their own offsets.
        Put32(out, at + 12, drive.serial);
        for (const HandleNode& node : drive.nodes) {
            AppendRecord(out, "NODE", kNodeNameOffset, node.name, &at);
            Put16(out, at + 4, kNodeUsage);
            Put16(out, at + 6, node.handle);
            Put16(out, at + 8, node.parent);
            Put16(out, at + kNodeNameLengthOffset, uint16_t(node.name.size()));
        }
    }
    return out;
}

std::optional<std::string> FindNodeName(std::span<const uint8_t> block, USHORT handle) {
    if (block.size() < kUpkeepBytes) return std::nullopt;
    size_t p = kUpkeepBytes;
    while (p < block.size()) {
        const size_t left = block.size() - p;
        if (left < 4) return std::nullopt;
        if (std::memcmp(block.data() + p, "DRIV", 4) == 0) {
            if (left <= kDriveNameOffset) return std::nullopt;
            const void* end = std::memchr(block.data() + p + kDriveNameOffset, 0, left - kDriveNameOffset);
            if (!end) return std::nullopt;
            // A DRIV record holds no name length, so the zero found marks its end: with "C:\" at p
            // = 4 the zero is at 27 and the next record starts at 28.
            p = size_t(static_cast<const uint8_t*>(end) - block.data()) + 1;
        } else if (std::memcmp(block.data() + p, "NODE", 4) == 0) {
            if (left < kNodeNameOffset) return std::nullopt;
            const size_t cchName = Get16(block, p + kNodeNameLengthOffset);
            // The size test must come first, as it keeps the index within the block. A node named
            // "C:" needs 32 + 2 + 1 = 35 bytes.
            if (left < kNodeNameOffset + cchName + 1 || block[p + kNodeNameOffset + cchName] != 0) return std::nullopt;
            // The first match ends the walk, so damage in later records goes unnoticed.
            if (Get16(block, p + 6) == handle)
                return std::string(reinterpret_cast<const char*>(block.data()) + p + kNodeNameOffset, cchName);
            p += kNodeNameOffset + cchName + 1;
        } else {
            return std::nullopt;
        }
    }
    // Reached when the records end exactly at the block's end, or there are none.
    return std::nullopt;
}

}  // namespace pm::wp
