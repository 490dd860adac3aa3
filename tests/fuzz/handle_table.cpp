// The Workplace Shell's handle table: the platform's walk of the records
// and the program's byte-by-byte scan for the desktop's node. The first two
// bytes are the handle looked for, the rest is the block. Neither reads past
// the block; a title found lies inside it and fits the title field.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "tamrind.h"
#include "wp/ObjectHandles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const USHORT handle = USHORT(data[0] | (data[1] << 8));
    // A copy of exactly the block's size, so a read past its end shows.
    std::vector<uint8_t> block(data + 2, data + size);
    if (auto name = pm::wp::FindNodeName(block, handle)) FUZZ_CHECK(name->size() < block.size());

    CHAR szTitle[CCHMAXPATH_TAMRIND];
    std::memset(szTitle, 0x55, sizeof szTitle);
    if (FindDesktopTitle(block.data(), ULONG(block.size()), data, szTitle)) {
        const size_t cch = ::strnlen(szTitle, sizeof szTitle);
        FUZZ_CHECK(cch < sizeof szTitle);
        const auto* title = reinterpret_cast<const uint8_t*>(szTitle);
        FUZZ_CHECK(std::search(block.begin(), block.end(), title, title + cch + 1) != block.end());
    } else {
        for (unsigned char c : szTitle) FUZZ_CHECK(c == 0x55);  // untouched when nothing is found
    }
    return 0;
}
