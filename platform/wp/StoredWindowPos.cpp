// WinStoreWindowPos and WinRestoreWindowPos: a frame's position, size and
// state kept in the user profile.
//
// The stored value is binary, 44 bytes, little-endian:
//    0  "WPOS"
//    4  u16 version (1)
//    6  u16 length of the value (44)
//    8  u32 state: bit 0 minimised, bit 1 maximised (never both)
//   12  i32 x, y, cx, cy        where the frame stood (for a minimised frame
//                               its icon; informative only: the window
//                               manager places minimised and maximised frames)
//   28  i32 x, y, cx, cy        the normal rectangle the frame restores to
// Anything else under the key (another length, magic, version, unknown state
// bits, a negative size) is refused, and the frame is left as it was.
#include <cstring>
#include <vector>

#include "pmwin.h"
#include "pmshl.h"
#include "pmwp.h"
#include "win/WindowTree.h"

namespace {

constexpr char kMagic[4] = {'W', 'P', 'O', 'S'};
constexpr USHORT kVersion = 1;
constexpr ULONG kValueSize = 44;
constexpr ULONG kStateMinimized = 0x1;
constexpr ULONG kStateMaximized = 0x2;
// Coordinates beyond this are not a screen position; the value is damaged.
constexpr LONG kMaxCoord = 0x7FFF;

struct StoredPos {
    ULONG state = 0;
    LONG pos[4] = {};  // x, y, cx, cy
    LONG normal[4] = {};
};

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Encode(const StoredPos& sp, uint8_t* out) {
    std::memcpy(out, kMagic, 4);
    out[4] = kVersion & 0xFF;
    out[5] = kVersion >> 8;
    out[6] = kValueSize & 0xFF;
    out[7] = kValueSize >> 8;
    Put32(out + 8, sp.state);
    for (int i = 0; i < 4; ++i) {
        Put32(out + 12 + 4 * i, uint32_t(sp.pos[i]));
        Put32(out + 28 + 4 * i, uint32_t(sp.normal[i]));
    }
}

bool InRange(const LONG (&r)[4]) {
    for (LONG v : r)
        if (v < -kMaxCoord || v > kMaxCoord) return false;
    return r[2] >= 0 && r[3] >= 0;
}

bool Decode(const uint8_t* in, ULONG cb, StoredPos* sp) {
    if (cb != kValueSize || std::memcmp(in, kMagic, 4) != 0) return false;
    if ((in[4] | in[5] << 8) != kVersion || ULONG(in[6] | in[7] << 8) != kValueSize) return false;
    sp->state = Get32(in + 8);
    if ((sp->state & ~(kStateMinimized | kStateMaximized)) != 0 || sp->state == (kStateMinimized | kStateMaximized))
        return false;
    for (int i = 0; i < 4; ++i) {
        sp->pos[i] = LONG(Get32(in + 12 + 4 * i));
        sp->normal[i] = LONG(Get32(in + 28 + 4 * i));
    }
    return InRange(sp->pos) && InRange(sp->normal);
}

}  // namespace

PMAPI BOOL APIENTRY WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd) {
    if (!pszAppName || !pszKeyName) return FALSE;
    SWP swp, normal;
    if (!WinQueryWindowPos(hwnd, &swp) || !pm::win::QueryRestorePos(hwnd, &normal)) return FALSE;
    StoredPos sp;
    if (swp.fl & SWP_MINIMIZE)
        sp.state = kStateMinimized;
    else if (swp.fl & SWP_MAXIMIZE)
        sp.state = kStateMaximized;
    LONG pos[4] = {swp.x, swp.y, swp.cx, swp.cy};
    LONG rest[4] = {normal.x, normal.y, normal.cx, normal.cy};
    std::memcpy(sp.pos, pos, sizeof pos);
    std::memcpy(sp.normal, rest, sizeof rest);
    uint8_t value[kValueSize];
    Encode(sp, value);
    return PrfWriteProfileData(HINI_USERPROFILE, pszAppName, pszKeyName, value, kValueSize);
}

PMAPI BOOL APIENTRY WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd) {
    if (!pszAppName || !pszKeyName || !WinIsWindow(NULLHANDLE, hwnd)) return FALSE;
    ULONG cb = 0;
    if (!PrfQueryProfileSize(HINI_USERPROFILE, pszAppName, pszKeyName, &cb) || cb != kValueSize) return FALSE;
    uint8_t value[kValueSize];
    ULONG cbRead = kValueSize;
    StoredPos sp;
    if (!PrfQueryProfileData(HINI_USERPROFILE, pszAppName, pszKeyName, value, &cbRead) || !Decode(value, cbRead, &sp))
        return FALSE;

    SWP swp;
    if (!WinQueryWindowPos(hwnd, &swp)) return FALSE;
    const LONG* r = sp.normal;
    // First the frame goes to its normal rectangle in the normal state ...
    if (swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) {
        pm::win::SetRestorePos(hwnd, r[0], r[1], r[2], r[3]);
        if (!WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE)) return FALSE;
    } else if (!WinSetWindowPos(hwnd, NULLHANDLE, r[0], r[1], r[2], r[3], SWP_MOVE | SWP_SIZE)) {
        return FALSE;
    }
    // ... then takes the stored state, keeping that rectangle to restore to.
    if (sp.state == kStateMinimized) return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    if (sp.state == kStateMaximized) return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    return TRUE;
}
