// What the Workplace Shell keeps in a prefix, made at its first start there:
// the desktop's entries in the user and system profiles, the desktop folder,
// and the sample pictures in \OS2\BITMAP\ of the boot drive.
#pragma once

#include <string>

#include "os2def.h"

namespace pm::wp {

inline constexpr char kDesktopObjectId[] = "<WP_DESKTOP>";

// The profile entries, as the shell keeps them.
inline constexpr char kLocationApp[] = "PM_Workplace:Location";
inline constexpr char kActiveHandlesApp[] = "PM_Workplace:ActiveHandles";
inline constexpr char kHandlesAppNameKey[] = "HandlesAppName";
inline constexpr char kHandlesApp[] = "PM_Workplace:Handles0";
inline constexpr char kDefaultHandlesApp[] = "PM_Workplace:Handles";
inline constexpr char kBlockKey[] = "BLOCK1";

struct DesktopEntries {
    std::string title;   // the name of the desktop's node
    HOBJECT handle = 0;  // the desktop object's handle (its location value)
};

// Sets the prefix up once per prefix and process: writes the entries when
// the profiles hold none of them (never over existing ones, and not at all
// when only some of them exist), makes the desktop folder, and writes each
// sample picture that is missing. Returns the desktop as the entries name
// it, or the shell's own desktop when they do not name one.
const DesktopEntries& SetUpWorkplace();

}  // namespace pm::wp
