// The desktop: a window of its own class, the bottom-most child of
// HWND_DESKTOP, filling the screen and painted with the desktop colour. It
// is the window that WinQueryWindow(HWND_DESKTOP, QW_BOTTOM) finds, and its
// WM_COMMAND WPMENUID_LOCKUP (705) locks the system.
#pragma once

#include <string>

#include "pmwin.h"

namespace pm::wp {

// Creates the desktop window on the calling thread when there is none yet
// (the window manager calls it once the first message queue exists); returns
// it, or NULLHANDLE when it cannot be created.
HWND EnsureDesktopWindow();
// The desktop window, or NULLHANDLE when it does not exist.
HWND DesktopWindow();

// The desktop object's settings, as WinCreateObject left them.
struct DesktopObject {
    std::string title;
    std::string location;
    std::string background;   // OS/2 path of the background picture; empty for none
};
DesktopObject QueryDesktopObject();
void SetDesktopObject(const DesktopObject& object);

}  // namespace pm::wp
