// The program's settings for a whole-program run, stored before it starts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../../shell/tamrind.h"
#include "dos/Settings.h"

namespace tamrind::test {

// The profile path and the settings block, stored through the platform's
// own profile code; the profiles are read anew from the disk first, so what
// earlier runs wrote stays.
inline void StoreSettings(const std::filesystem::path& prefix, const char* pszFileSpec, ULONG flOptions) {
    pm::dos::SetPrefixForTesting(prefix);
    ASSERT_TRUE(
        PrfWriteProfileString(HINI_USERPROFILE, "Tamrind:Profile", "Profile Path Information", "C:\\OS2\\TAMRIND.INI"));
    UserProfile block{};
    std::strcpy(block.szFileSpec, pszFileSpec);
    std::strcpy(block.szWorkplace, "C:\\");
    std::strcpy(block.szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
    block.cTimeoutMinutes = 15;
    block.flOptions = flOptions;
    block.idDecompressor = ID_DECOMP_NONE;
    const HINI hini = PrfOpenProfile(NULLHANDLE, "C:\\OS2\\TAMRIND.INI");
    ASSERT_NE(hini, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileData(hini, "Tamrind", "User Profile Information", &block, CB_USERPROFILE));
    PrfCloseProfile(hini);
}

}  // namespace tamrind::test
