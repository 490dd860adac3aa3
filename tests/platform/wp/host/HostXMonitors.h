// Monitors made on a test's X server (XRandR 1.5), as a session with
// several monitors has them; for the host desktop's and the X11 window's
// tests.
#pragma once

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <string>
#include <vector>

namespace pm::test {

// Splits the X screen into monitors of the given widths, side by side, as
// XRandR 1.5 keeps them (the server keeps them after we disconnect). The
// first takes the screen's output, so that it replaces the monitor the
// server made for it, as two real outputs would be.
inline bool SplitScreen(const std::string& display, const std::vector<int>& widths) {
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* xrr = ::dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!x11 || !xrr) return false;
    auto open = reinterpret_cast<decltype(&XOpenDisplay)>(::dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<decltype(&XCloseDisplay)>(::dlsym(x11, "XCloseDisplay"));
    auto atom = reinterpret_cast<decltype(&XInternAtom)>(::dlsym(x11, "XInternAtom"));
    auto sync = reinterpret_cast<decltype(&XSync)>(::dlsym(x11, "XSync"));
    auto setMonitor = reinterpret_cast<void (*)(Display*, Window, XRRMonitorInfo*)>(::dlsym(xrr, "XRRSetMonitor"));
    auto getMonitors = reinterpret_cast<decltype(&XRRGetMonitors)>(::dlsym(xrr, "XRRGetMonitors"));
    Display* dpy = open(display.c_str());
    if (!dpy || !setMonitor || !getMonitors) return false;
    int n = 0;
    XRRMonitorInfo* made = getMonitors(dpy, RootWindow(dpy, DefaultScreen(dpy)), True, &n);
    if (!made || n != 1 || made[0].noutput != 1) return false;
    RROutput output = made[0].outputs[0];
    reinterpret_cast<decltype(&XRRFreeMonitors)>(::dlsym(xrr, "XRRFreeMonitors"))(made);
    int x = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        XRRMonitorInfo m{};
        m.name = atom(dpy, ("TEST-" + std::to_string(i)).c_str(), False);
        m.x = x;
        m.width = widths[i];
        m.height = DisplayHeight(dpy, DefaultScreen(dpy));
        m.mwidth = m.width;
        m.mheight = m.height;
        if (i == 0) {
            m.noutput = 1;
            m.outputs = &output;
        }
        setMonitor(dpy, RootWindow(dpy, DefaultScreen(dpy)), &m);
        x += widths[i];
    }
    sync(dpy, False);
    close(dpy);
    return true;
}

}  // namespace pm::test
