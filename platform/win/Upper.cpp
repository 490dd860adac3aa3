// WinUpper: upper-casing in code pages 437 and 850 (0 means the process
// code page, 437). Letters without a capital in the code page stay as they are.
#include "dos/CodePage.h"
#include "Errors.h"

namespace pm::win {
namespace {

struct CasePair {
    UCHAR lower;
    UCHAR upper;
};

// Code page 850 has the capitals of the Latin-1 letters too (437, the
// system's, is the code page module's own).
// clang-format off
const CasePair k850[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F}, {0x87, 0x80},
    {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7}, {0x8D, 0xDE}, {0x91, 0x92},
    {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA}, {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5},
    {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9}, {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xE4, 0xE5},
    {0xE7, 0xE8}, {0xEC, 0xED}, {0, 0},
};
// clang-format on

}  // namespace
}  // namespace pm::win

using namespace pm::win;

PMAPI LONG APIENTRY WinUpper(HAB, ULONG idcp, ULONG, PSZ psz) {
    if (!psz) return 0;
    const CasePair* table = nullptr;
    switch (idcp) {
    case 0:
    case pm::dos::kSystemCodePage: break;
    case 850: table = k850; break;
    default: SetError(PMERR_INVALID_PARAMETER); return 0;
    }
    LONG n = 0;
    for (UCHAR* p = reinterpret_cast<UCHAR*>(psz); *p; ++p, ++n) {
        if (!table) {
            *p = pm::dos::CodePageUpper(*p);
            continue;
        }
        if (*p >= 'a' && *p <= 'z') {
            *p = UCHAR(*p - 'a' + 'A');
            continue;
        }
        for (const CasePair* c = table; c->lower; ++c)
            if (c->lower == *p) {
                *p = c->upper;
                break;
            }
    }
    return n;
}
