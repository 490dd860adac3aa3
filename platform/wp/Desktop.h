// The desktop: a window of its own class, the bottom-most child of
// HWND_DESKTOP, filling the screen and showing the desktop object's
// background picture over the desktop colour. It is the window that
// WinQueryWindow(HWND_DESKTOP, QW_BOTTOM) finds, and its WM_COMMAND
// WPMENUID_LOCKUP (705) locks the system.
#pragma once

#include <string>

#include "pmwin.h"
#include "win/PrivateMessages.h"

namespace pm::wp {

// Creates the desktop window on the calling thread when there is none yet
// (the window manager calls it once the first message queue exists); returns
// it, or NULLHANDLE when it cannot be created. The first call in a prefix
// also sets the prefix up for the shell (FirstStart.h). A new desktop takes
// its background from the user profile and reads the picture on its own
// time, before it first paints.
HWND EnsureDesktopWindow();
// The desktop window, or NULLHANDLE when it does not exist.
HWND DesktopWindow();

// Posted to the desktop window when its background picture is to be read
// and shown on the desktop's own time (none when the object has none).
constexpr ULONG kMsgLoadBackground = win::kMsgLoadBackground;

// The desktop object's settings.
struct DesktopObject {
    std::string title;       // the desktop folder's name, as the handle table has it
    std::string location;    // the folder that holds the desktop: the boot drive's root
    std::string background;  // OS/2 path of the background picture; empty for none
    HOBJECT handle = 0;      // its object handle, the location value in the user profile
};
DesktopObject QueryDesktopObject();
// The desktop's background as the user profile keeps it, read now: the
// picture's OS/2 path, empty for none (wp/ObjectSettings.h has the entry).
inline constexpr char kBackgroundKey[] = "BACKGROUND";
std::string StoredBackground();
// Keeps new settings; the background picture itself is loaded by the
// caller (Background.h). The desktop window is repainted when repaint is set.
void SetDesktopObject(const DesktopObject& object, bool repaint);

}  // namespace pm::wp
