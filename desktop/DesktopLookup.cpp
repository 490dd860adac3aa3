// Finds the title of the desktop object in the Workplace Shell's handle
// table: the node record whose handle is the desktop's location value.
#include <cstdlib>
#include <cstring>

#include "tamrind.h"

namespace {

// Offsets in a node record, counted from the zero byte before its tag.
constexpr ULONG kTagOffset = 1;
constexpr ULONG kFlagOffset = 5;
constexpr ULONG kHandleOffset = 7;
constexpr ULONG kNameOffset = 33;

// The record's fixed fields and its zero-terminated name must lie within the
// data; a name that runs past the end, or does not fit the title field, is
// no match.
BOOL IsDesktopRecord(const BYTE* pb, ULONG cb, ULONG p, const BYTE abHandle[2]) {
    if (cb - p <= kNameOffset) return FALSE;
    if (pb[p] != 0) return FALSE;
    if (std::memcmp(pb + p + kTagOffset, "NODE", 4) != 0) return FALSE;
    if (pb[p + kFlagOffset] != 1) return FALSE;
    if (pb[p + kHandleOffset] != abHandle[0] || pb[p + kHandleOffset + 1] != abHandle[1]) return FALSE;
    const ULONG cbRest = cb - (p + kNameOffset);
    const void* pEnd =
        std::memchr(pb + p + kNameOffset, '\0', cbRest < CCHMAXPATH_TAMRIND ? cbRest : CCHMAXPATH_TAMRIND);
    return pEnd != nullptr;
}

}  // namespace

BOOL FindDesktopTitle(const BYTE* pbBlock, ULONG cbBlock, const BYTE abHandle[2], CHAR szTitle[CCHMAXPATH_TAMRIND]) {
    for (ULONG p = 0; p < cbBlock; ++p) {
        if (IsDesktopRecord(pbBlock, cbBlock, p, abHandle)) {
            std::strcpy(szTitle, (const char*)pbBlock + p + kNameOffset);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL QueryDesktopTitle(AppState* pAppState) {
    BYTE abLocation[80];
    ULONG cbLocation = sizeof abLocation;
    if (!PrfQueryProfileData(HINI_USERPROFILE, "PM_Workplace:Location", "<WP_DESKTOP>", abLocation, &cbLocation))
        return FALSE;
    // A location shorter than the two handle bytes cannot name the desktop.
    if (cbLocation < 2) return FALSE;

    // The name is read with a length of 80; one byte more terminates a name
    // stored without its zero, which is used as read.
    CHAR szHandles[80 + 1];
    ULONG cbHandles = 80;
    if (PrfQueryProfileData(HINI_SYSTEMPROFILE, "PM_Workplace:ActiveHandles", "HandlesAppName", szHandles, &cbHandles))
        szHandles[cbHandles] = '\0';
    else
        std::strcpy(szHandles, "PM_Workplace:Handles");

    ULONG cbBlock = 0;
    if (!PrfQueryProfileSize(HINI_SYSTEMPROFILE, szHandles, "BLOCK1", &cbBlock)) return FALSE;
    BYTE* pbBlock = (BYTE*)std::malloc(cbBlock ? cbBlock : 1);
    if (!pbBlock) return FALSE;
    if (!PrfQueryProfileData(HINI_SYSTEMPROFILE, szHandles, "BLOCK1", pbBlock, &cbBlock)) {
        std::free(pbBlock);
        return FALSE;
    }

    const BOOL fFound = FindDesktopTitle(pbBlock, cbBlock, abLocation, pAppState->szDesktopTitle);
    std::free(pbBlock);
    return fFound;
}
