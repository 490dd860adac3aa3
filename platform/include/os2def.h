// Base types of the OS/2 programming interface as this platform provides them.
//
// ULONG is 32 bits and USHORT 16, as on OS/2. Handles are 32-bit values.
// MPARAM and MRESULT are pointer-sized so that a pointer fits in a message
// parameter on a 64-bit host; window words are pointer-sized slots too.
#pragma once

#include <cstddef>
#include <cstdint>

#define APIENTRY
#define EXPENTRY

using CHAR = char;
using UCHAR = unsigned char;
using BYTE = unsigned char;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = uint32_t;
using APIRET = ULONG;
using PSZ = char*;
using PCSZ = const char*;
using PCH = char*;
using PCHAR = char*;
using PVOID = void*;
using PBYTE = BYTE*;
using PULONG = ULONG*;
using PLONG = LONG*;
using PUSHORT = USHORT*;
using PSHORT = SHORT*;
using PBOOL = BOOL*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE 0u

using LHANDLE = ULONG;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HPS = LHANDLE;
using HDC = LHANDLE;
using HBITMAP = LHANDLE;
using HPOINTER = LHANDLE;
using HACCEL = LHANDLE;
using HINI = LHANDLE;
using HMODULE = LHANDLE;
using HDIR = LHANDLE;
using HFILE = LHANDLE;
using HSWITCH = LHANDLE;
using HOBJECT = LHANDLE;
using HRGN = LHANDLE;
using PID = ULONG;
using TID = ULONG;
using PHWND = HWND*;
using PHMODULE = HMODULE*;

using MPARAM = void*;
using MRESULT = void*;
using PFNWP = MRESULT(EXPENTRY*)(HWND, ULONG, MPARAM, MPARAM);
using PFN = void (*)();

using COLOR = LONG;
using ERRORID = ULONG;

struct POINTL {
    LONG x;
    LONG y;
};
using PPOINTL = POINTL*;

struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};
using PRECTL = RECTL*;

struct SIZEL {
    LONG cx;
    LONG cy;
};

// Message parameter packing, as PM defines it: 16-bit halves and 8-bit quarters
// of the low 32 bits of a parameter.
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(USHORT)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMSH2CH(s, c1, c2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(c1)) << 16) | (((ULONG)(UCHAR)(c2)) << 24)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((void*)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)((ULONG)(uintptr_t)(mp)))
#define CHAR2FROMMP(mp) ((UCHAR)(((ULONG)(uintptr_t)(mp)) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)(((ULONG)(uintptr_t)(mp)) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)(((ULONG)(uintptr_t)(mp)) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)((ULONG)(uintptr_t)(mp)))
#define SHORT2FROMMP(mp) ((USHORT)(((ULONG)(uintptr_t)(mp)) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((void*)(mr))
#define SHORT1FROMMR(mr) ((USHORT)((ULONG)(uintptr_t)(mr)))
#define SHORT2FROMMR(mr) ((USHORT)(((ULONG)(uintptr_t)(mr)) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l)) >> 16))

// A resource given by number instead of by name, as PM's resource-id form:
// 0xFFFF in the high word, the id in the low word.
#define MAKEINTRESOURCE(id) ((PSZ)(uintptr_t)(0xFFFF0000UL | (USHORT)(id)))

// Severity and number of a PM error value (WinGetLastError).
#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
#define SEVERITY_UNRECOVERABLE 0x0010
#define ERRORIDERROR(id) (LOUSHORT(id))
#define ERRORIDSEV(id) (HIUSHORT(id))
#define MAKEERRORID(sev, error) ((ERRORID)(MAKEULONG((error), (sev))))

// Exported from the platform library: default visibility on every symbol.
#define PMAPI extern "C"
