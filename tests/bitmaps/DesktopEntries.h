// The desktop's entries in a test's own prefix, written as the shell keeps
// them, so that a program started there finds its desktop title.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "os2.h"

namespace pm::test {

// The desktop's entries as the shell keeps them: a handle table with the boot
// drive's root and the desktop folder, and the location of <WP_DESKTOP>. With
// them the program finds its desktop title without asking the user.
inline constexpr char kTestDesktopTitle[] = "Tamrind Desktop";

inline void WriteDesktopEntries() {
    std::string block(4, '\0');
    auto u16 = [&block](unsigned v) { block += char(v & 0xFF), block += char(v >> 8 & 0xFF); };
    block += "DRIV";
    block += std::string(8, '\0');
    u16(0x1E05), u16(0x7A3D);
    block += std::string(4, '\0');
    block += std::string("C:\\") + '\0';
    auto node = [&](unsigned handle, unsigned parent, const std::string& name) {
        block += "NODE";
        u16(1), u16(handle), u16(parent);
        block += std::string(20, '\0');
        u16((unsigned)name.size());
        block += name + '\0';
    };
    node(0x2A41, 0, "C:");
    node(0x2A44, 0x2A41, kTestDesktopTitle);
    const BYTE abLocation[4] = {0x44, 0x2A, 0x03, 0x00};
    ASSERT_TRUE(
        PrfWriteProfileData(HINI_SYSTEMPROFILE, "PM_Workplace:Handles0", "BLOCK1", block.data(), (ULONG)block.size()));
    ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_Workplace:ActiveHandles", "HandlesAppName",
                                      "PM_Workplace:Handles0"));
    ASSERT_TRUE(
        PrfWriteProfileData(HINI_USERPROFILE, "PM_Workplace:Location", "<WP_DESKTOP>", abLocation, sizeof abLocation));
}

}  // namespace pm::test
