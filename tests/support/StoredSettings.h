// The program's settings for a test, stored before the program starts and
// read back after it ended: the profile path in the user profile and the
// settings block in the program's own profile. Every test that stores or
// reads the block comes here, so its layout and its keys live in one place.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <filesystem>

#include "../../shell/tamrind.h"
#include "dos/Settings.h"

namespace pm::test {

// The program's own profile, where the block is kept.
inline constexpr char kProfile[] = "C:\\OS2\\TAMRIND.INI";

// The block a test starts the program with: the defaults of the block's
// table (paths on drive C, no typed desktop title) listing the given files,
// changed field by field by each test.
inline UserProfile DefaultBlock(PCSZ pszFileSpec = "C:\\BITMAPS\\*.BMP", ULONG flOptions = 0) {
    UserProfile block{};
    SetBlockDefaults(&block, 'C', nullptr);
    std::snprintf(block.szFileSpec, sizeof block.szFileSpec, "%s", pszFileSpec);
    block.flOptions = flOptions;
    return block;
}

// Names the program's profile in the user profile, so that no first-start
// dialog comes.
inline bool StoreProfilePath(PCSZ pszPath = kProfile) {
    return PrfWriteProfileString(HINI_USERPROFILE, "Tamrind:Profile", "Profile Path Information", pszPath);
}

// The profile path the user profile names, or "".
inline std::string StoredProfilePath() {
    CHAR sz[128] = "";
    PrfQueryProfileString(HINI_USERPROFILE, "Tamrind:Profile", "Profile Path Information", nullptr, sz, sizeof sz);
    return sz;
}

// Stores the block's bytes as given, a short or damaged block too; a
// failure is the test's.
inline void StoreBlockBytes(const void* pb, ULONG cb, PCSZ pszProfile = kProfile) {
    const HINI hini = PrfOpenProfile(NULLHANDLE, pszProfile);
    if (!hini) {
        ADD_FAILURE() << "cannot open " << pszProfile;
        return;
    }
    if (!PrfWriteProfileData(hini, "Tamrind", "User Profile Information", (PVOID)pb, cb))
        ADD_FAILURE() << "cannot write the block into " << pszProfile;
    PrfCloseProfile(hini);
}

// Stores a block, every field as given.
inline void StoreBlock(const UserProfile& block, PCSZ pszProfile = kProfile) {
    StoreBlockBytes(&block, CB_USERPROFILE, pszProfile);
}

// The bytes stored as the block (at most a whole block), "" for none.
inline std::string ReadBlockBytes(PCSZ pszProfile = kProfile) {
    const HINI hini = PrfOpenProfile(NULLHANDLE, pszProfile);
    std::string block(CB_USERPROFILE, '\0');
    ULONG cb = CB_USERPROFILE;
    if (!hini || !PrfQueryProfileData(hini, "Tamrind", "User Profile Information", block.data(), &cb)) cb = 0;
    if (hini) PrfCloseProfile(hini);
    block.resize(cb);
    return block;
}

// The block stored in that profile; false when it holds none of full size.
inline bool ReadBlock(PCSZ pszProfile, UserProfile* pBlock) {
    const std::string block = ReadBlockBytes(pszProfile);
    if (block.size() != CB_USERPROFILE) return false;
    std::memcpy(pBlock, block.data(), CB_USERPROFILE);
    return true;
}

// Whether that profile holds a block of full size.
inline bool HoldsBlock(PCSZ pszProfile) {
    const HINI hini = PrfOpenProfile(NULLHANDLE, pszProfile);
    ULONG cb = 0;
    const bool fHolds =
        hini && PrfQueryProfileSize(hini, "Tamrind", "User Profile Information", &cb) && cb == CB_USERPROFILE;
    if (hini) PrfCloseProfile(hini);
    return fHolds;
}

// For a whole-program run: the profile path and a block, stored in that
// prefix through the platform's own profile code; the profiles are read anew
// from the disk first, so what earlier runs wrote stays.
inline void StoreSettings(const std::filesystem::path& prefix, const char* pszFileSpec, ULONG flOptions) {
    pm::dos::SetPrefixForTesting(prefix);
    ASSERT_TRUE(StoreProfilePath());
    StoreBlock(DefaultBlock(pszFileSpec, flOptions));
}

}  // namespace pm::test
