/*
 * Fills one table of function pointers from libX11 and libXext and keeps the error state of the
 * connection in flags shared by the whole process. LoadX11 must succeed before HandleErrors,
 * StartTrap or EndTrap are of use, since they work through that table. Xlib calls the handlers,
 * which leave their findings in the flags for ConnectionLost and EndTrap to read.
 */
#include "X11Library.h"

#include <dlfcn.h>

#include <cstdio>

#include "../HostLibrary.h"

namespace pm::display::x11 {
namespace {

Api g_api;
void* g_x11 = nullptr;
void* g_xext = nullptr;

bool g_trapping = false;
int g_trapped = 0;
// Not reset by HandleErrors, so one refusal is reported per run of the program.
bool g_said = false;
bool g_lost = false;

int OnIOError(Display*) {
    if (!g_lost) std::fprintf(stderr, "pm: the X server closed the window's connection\n");
    g_lost = true;
    return 0;
}

void OnIOExit(Display*, void*) { g_lost = true; }

int OnError(Display*, XErrorEvent* e) {
    if (g_trapping) {
        // Later errors often only follow from the first, so that one is kept.
        if (!g_trapped) g_trapped = e->error_code;
    } else if (!g_said) {
        g_said = true;
        std::fprintf(stderr, "pm: the X server refused a request of the window (error %d, request %d.%d)\n",
                     e->error_code, e->request_code, e->minor_code);
    }
    return 0;
}

}  // namespace

void HandleErrors(Display* dpy) {
    g_lost = false;
    g_api.XSetErrorHandler(OnError);
    using ExitHandler = void (*)(Display*, void*);
    // Looked up apart from the table because it may be missing, which must not make loading fail.
    auto setExit = reinterpret_cast<void (*)(Display*, ExitHandler, void*)>(dlsym(g_x11, "XSetIOErrorExitHandler"));
    if (!setExit) return;  // an older libX11 ends the program at once, as it always did
    g_api.XSetIOErrorHandler(OnIOError);
    setExit(dpy, OnIOExit, nullptr);
}

bool ConnectionLost() { return g_lost; }

void StartTrap() {
    g_trapped = 0;
    g_trapping = true;
}

int EndTrap(Display* dpy) {
    // Errors arrive asynchronously: the round trip brings them in while the trap is still set.
    g_api.XSync(dpy, False);
    g_trapping = false;
    return g_trapped;
}

bool LoadX11(std::string* error) {
    // Filled last, so it stands for both libraries.
    if (g_xext) return true;
#define PM_X11_ENTRY(name, ret, args) {#name, reinterpret_cast<void**>(&g_api.name)},
    if (!g_x11 && !OpenHostLibrary("libX11.so.6", "libx11-6", {PM_X11_FUNCTIONS(PM_X11_ENTRY)}, &g_x11, error))
        return false;
    return OpenHostLibrary("libXext.so.6", "libxext6", {PM_XEXT_FUNCTIONS(PM_X11_ENTRY)}, &g_xext, error);
#undef PM_X11_ENTRY
}

const Api& X() { return g_api; }

const MonitorApi* Monitors() {
    static MonitorApi api;
    // Tried once; a failure is remembered too.
    static const bool loaded = [] {
        void* lib = nullptr;
        std::string ignored;
        return OpenHostLibrary("libXrandr.so.2", "libxrandr2",
                               {{"XRRGetMonitors", reinterpret_cast<void**>(&api.XRRGetMonitors)},
                                {"XRRFreeMonitors", reinterpret_cast<void**>(&api.XRRFreeMonitors)}},
                               &lib, &ignored);
    }();
    return loaded ? &api : nullptr;
}

}  // namespace pm::display::x11
