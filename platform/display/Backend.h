// The displays behind the facade (Display.cpp): the headless one
// (headless/Headless.cpp), whose screen is shown to nobody, and the host
// windows (x11/X11Display.cpp on X11, wayland/WaylandDisplay.cpp on
// Wayland). All show the facade's screen surface; a backend only presents it
// and gathers input.
#pragma once

#include <string>

#include "gpi/Surface.h"
#include "os2def.h"

namespace pm::display {

class Backend {
public:
    virtual ~Backend() = default;
    // The host display's size in its own scale, for PM_SCREEN=auto; false
    // when the backend has none.
    virtual bool HostScreenSize(int* cx, int* cy, std::string* error) = 0;
    // Shows the screen; false with a message.
    virtual bool Open(const gpi::Surface& screen, std::string* error) = 0;
    // Becomes the message loop's source of host input (Sink::SetIdleSource).
    virtual void StartInput() = 0;
    virtual void Close() = 0;
    // A system pointer over the screen (display::ShowPointer).
    virtual void ShowPointer(LONG iptr) = 0;
};

Backend& HeadlessBackend();
Backend& X11Backend();
Backend& WaylandBackend();

}  // namespace pm::display
