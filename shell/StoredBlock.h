// The stored settings block: the 528 bytes kept in the program's own profile
// under "Tamrind" / "User Profile Information", read and written by both
// builds. AppState begins with it and is read into and written from there in
// place.
//
// kStoredFields describes each field once: its name, where it lies, its size,
// the kind of value it holds and its default. The defaults, the mending of a
// damaged block, the merge with a block another process stored meanwhile, the
// table in docs/settings.md and the tests of the block are all made from it.
//
// tamrind.h includes this header after the ids it uses.
#pragma once

#ifndef CB_USERPROFILE
#error "StoredBlock.h is part of tamrind.h: include tamrind.h"
#endif

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "os2.h"

// The block's record: these fields, in this order, are the stored format.
struct UserProfile {
    CHAR szFileSpec[CCHMAXPATH_TAMRIND];
    CHAR szWorkplace[CCHMAXPATH_TAMRIND];
    CHAR szTarget[CCHMAXPATH_TAMRIND];
    ULONG fTimed;
    ULONG cTimeoutMinutes;
    CHAR szDesktopNameV1[CCHMAXPATH_TAMRIND];
    ULONG flOptions;
    USHORT idDecompressor;
    USHORT usReserved;
};

// What a field holds, which says how it is defaulted, mended and merged.
enum StoredKind {
    SK_TEXT,       // text ended by a zero within the field; defaults to pszDefault
    SK_BOOT_PATH,  // a path defaulting to pszDefault, its drive letter that of the boot drive
    SK_TITLE,      // the typed desktop title: zeros, or the build's default where the build types it
    SK_NUMBER,     // a number; defaults to ulDefault
    SK_MINUTES,    // minutes between timed choices, 1 to 60; anything else is ulDefault
    SK_BITS,       // bits; merged bit by bit
};

struct StoredField {
    PCSZ pszName;  // the field of UserProfile
    ULONG ib;      // its offset in the stored block
    ULONG cb;      // its size
    StoredKind kind;
    PCSZ pszDefault;  // texts: the default (for SK_BOOT_PATH on drive C)
    ULONG ulDefault;  // numbers: the default
    PCSZ pszMeaning;  // what it holds, for the documentation
};

// Named so that the compiler's message says what is wrong: it is reached only
// when a row's stated offset is not where the record has the field.
void StoredOffsetDiffersFromTheRecord();
constexpr ULONG StoredOffset(size_t ibRecord, ULONG ibStated) {
    return ibRecord == ibStated ? ibStated : (StoredOffsetDiffersFromTheRecord(), 0);
}

// clang-format off
#define STORED_FIELD(name, ib, kind, pszDefault, ulDefault, pszMeaning) \
    {#name, StoredOffset(offsetof(UserProfile, name), ib), sizeof(UserProfile::name), kind, pszDefault, ulDefault, pszMeaning}

inline constexpr StoredField kStoredFields[] = {
    STORED_FIELD(szFileSpec,        0, SK_TEXT,      "*.BMP",                        0, "search pattern of the list"),
    STORED_FIELD(szWorkplace,     128, SK_BOOT_PATH, "C:\\",                         0, "location of the desktop request"),
    STORED_FIELD(szTarget,        256, SK_BOOT_PATH, "C:\\OS2\\BITMAP\\TAMRIND.BMP", 0, "the target bitmap file"),
    STORED_FIELD(fTimed,          384, SK_NUMBER,    nullptr,                        0, "timed selection on (1) or off (0)"),
    STORED_FIELD(cTimeoutMinutes, 388, SK_MINUTES,   nullptr,                       15, "minutes between timed choices"),
    STORED_FIELD(szDesktopNameV1, 392, SK_TITLE,     nullptr,                        0, "typed desktop title (the full build carries it unread)"),
    STORED_FIELD(flOptions,       520, SK_BITS,      nullptr,                        0, "OPT_* bits"),
    STORED_FIELD(idDecompressor,  524, SK_NUMBER,    nullptr,           ID_DECOMP_NONE, "the unpacking program, ID_DECOMP_*"),
    STORED_FIELD(usReserved,      526, SK_NUMBER,    nullptr,                        0, "reserved, carried as stored"),
    {nullptr, 0, 0, SK_TEXT, nullptr, 0, nullptr},
};
// clang-format on
#undef STORED_FIELD

// The rows cover the block from its first byte to its last, each field once;
// a number is a ULONG or a USHORT.
constexpr bool RowsCoverTheBlock() {
    ULONG ib = 0;
    for (const StoredField* pf = kStoredFields; pf->pszName; ++pf) {
        if (pf->ib != ib) return false;
        if (pf->kind >= SK_NUMBER && pf->cb != sizeof(ULONG) && pf->cb != sizeof(USHORT)) return false;
        ib += pf->cb;
    }
    return ib == CB_USERPROFILE;
}
static_assert(RowsCoverTheBlock(), "kStoredFields must describe every byte of the block once, in order");
static_assert(sizeof(UserProfile) == CB_USERPROFILE);

// The row of the field at offset ib (offsetof(UserProfile, field)).
constexpr const StoredField& StoredFieldAt(size_t ib) {
    const StoredField* pf = kStoredFields;
    while (pf->pszName && pf->ib != ib) ++pf;
    return *pf;
}

// Sets every field of the block to its default: paths on the boot drive
// chBootDrive, the typed desktop title to pszTypedTitle (nullptr: zeros).
// A text is copied with its terminator; the bytes after it stay.
inline void SetBlockDefaults(UserProfile* pBlock, CHAR chBootDrive, PCSZ pszTypedTitle) {
    PBYTE const pb = (PBYTE)pBlock;
    for (const StoredField* pf = kStoredFields; pf->pszName; ++pf) {
        PSZ const psz = (PSZ)(pb + pf->ib);
        switch (pf->kind) {
        case SK_TEXT: std::snprintf(psz, pf->cb, "%s", pf->pszDefault); break;
        case SK_BOOT_PATH:
            std::snprintf(psz, pf->cb, "%s", pf->pszDefault);
            psz[0] = chBootDrive;
            break;
        case SK_TITLE:
            std::memset(psz, 0, pf->cb);
            if (pszTypedTitle) std::snprintf(psz, pf->cb, "%s", pszTypedTitle);
            break;
        case SK_NUMBER:
        case SK_MINUTES:
        case SK_BITS:
            if (pf->cb == sizeof(USHORT)) {
                const USHORT us = (USHORT)pf->ulDefault;
                std::memcpy(psz, &us, sizeof us);
            } else {
                std::memcpy(psz, &pf->ulDefault, sizeof(ULONG));
            }
            break;
        }
    }
}
