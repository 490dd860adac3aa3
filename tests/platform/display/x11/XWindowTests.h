// What the X11 window's tests share: the window opened on the test's X
// server, and a window's pixels read back from the server (XGetImage), what
// the server holds rather than what the program meant to send.
#pragma once

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>

#include "display/x11/X11Display.h"
#include "gpi/Surface.h"
#include "os2.h"
#include "platform/wp/host/HostTestSupport.h"

namespace pm::test {

using pm::gpi::Surface;

// libX11, looked up by name as the display itself does.
struct X11 {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    Display* (*open)(const char*) = lib ? reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"))
                                        : nullptr;
    int (*close)(Display*) = lib ? reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay")) : nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) =
        lib ? reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)>(
                  dlsym(lib, "XGetImage"))
            : nullptr;
    ~X11() {
        if (lib) dlclose(lib);
    }
    bool Ok() const { return open && close && getImage; }
};

// The window's picture as the X server holds it, top row first turned into
// a surface bottom row first (as the PM screen is).
inline bool Grab(const std::string& display, unsigned long window, int cx, int cy, Surface* out, std::string* error) {
    X11 x;
    if (!x.Ok()) {
        *error = "libX11 lacks XGetImage";
        return false;
    }
    Display* dpy = x.open(display.c_str());
    if (!dpy) {
        *error = "cannot reach " + display;
        return false;
    }
    XImage* image = x.getImage(dpy, window, 0, 0, unsigned(cx), unsigned(cy), AllPlanes, ZPixmap);
    bool ok = image && image->bits_per_pixel == 32;
    if (ok) {
        *out = Surface(cx, cy);
        for (int y = 0; y < cy; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            for (int x0 = 0; x0 < cx; ++x0) out->Row(cy - 1 - y)[x0] = 0xFF000000u | (row[x0] & 0xFFFFFFu);
        }
    } else {
        *error = image ? "the window's pixels are not 32 bits" : "XGetImage failed";
    }
    if (image) XDestroyImage(image);
    x.close(dpy);
    return ok;
}

// Maps a window of another client over the rectangle (root coordinates)
// and takes it away again, as a window dragged across ours: the server
// asks ours to draw what it uncovered.
inline bool CoverAndUncover(const std::string& display, int x, int y, int cx, int cy) {
    X11 x11;
    if (!x11.Ok()) return false;
    auto create = reinterpret_cast<Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                              unsigned long)>(dlsym(x11.lib, "XCreateSimpleWindow"));
    auto map = reinterpret_cast<int (*)(Display*, Window)>(dlsym(x11.lib, "XMapRaised"));
    auto destroy = reinterpret_cast<int (*)(Display*, Window)>(dlsym(x11.lib, "XDestroyWindow"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(x11.lib, "XSync"));
    Display* dpy = create && map && destroy && sync ? x11.open(display.c_str()) : nullptr;
    if (!dpy) return false;
    const Window cover =
        create(dpy, RootWindow(dpy, DefaultScreen(dpy)), x, y, unsigned(cx), unsigned(cy), 0, 0, 0xFF0000);
    map(dpy, cover);
    sync(dpy, False);
    destroy(dpy, cover);
    sync(dpy, False);
    x11.close(dpy);
    return true;
}

// Opens the platform's X11 window on the X server at display, as in a
// session of X alone, at a screen of 320 x 240, with the thread's message
// queue; NULLHANDLE when it did not open.
inline HAB OpenWindow(pm::test::Env& env, const std::string& display) {
    env.Set("DISPLAY", display);
    env.Set("WAYLAND_DISPLAY", std::nullopt);
    env.Set("PM_DISPLAY", "x11");
    env.Set("PM_SCREEN", "320x240");
    const HAB hab = WinInitialize(0);
    if (!hab || !pm::display::x11::IsOpen() || !WinCreateMsgQueue(hab, 0)) return NULLHANDLE;
    return hab;
}

}  // namespace pm::test
