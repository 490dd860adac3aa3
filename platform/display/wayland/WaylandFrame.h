// The window's frame drawn by the client, for compositors that draw none
// (they offer no xdg-decoration): libdecor (libdecor-0.so.0 and its plugin,
// loaded then) makes the toplevel and draws its title bar and borders
// around the window's surface. The window hears of its size, its close and
// the commits the frame needs through the callbacks it gives.
#pragma once

#include <string>

struct wl_display;
struct wl_surface;

namespace pm::display::wayland {

struct FrameEvents {
    void (*configure)(int cx, int cy);  // the window's content size; 0 x 0 leaves it to the window
    void (*close)();
    void (*commit)();  // the window's surface must be committed
};

// Decorates surface as a toplevel of the given content size; false with a
// message when libdecor cannot be loaded or made.
bool OpenClientFrame(wl_display* display, wl_surface* surface, const char* title, int cx, int cy,
                     const FrameEvents& events, std::string* error);
void CloseClientFrame();
bool ClientFrameOpen();

}  // namespace pm::display::wayland
