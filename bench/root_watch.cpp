// Times a command until the X root window shows something new: the root is
// first painted one plain colour, then the command runs, and the middle of
// the root is read until its pels differ from that colour. Prints the time
// from the command's start, and the command's peak resident memory once it
// has ended (its own: a command that hands the work to a running program
// reports the running program with --pid).
//
//   bench_root_watch [--pid PID] COMMAND [ARGS...]
//     -> "ms 53.2 child_hwm_kb 81234 pid_hwm_kb 0"
//
// Xlib is loaded at run time, as the platform loads it.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

namespace {

struct Xlib {
    decltype(&XOpenDisplay) OpenDisplay;
    decltype(&XGetImage) GetImage;
    decltype(&XSetWindowBackground) SetWindowBackground;
    decltype(&XClearWindow) ClearWindow;
    decltype(&XSync) Sync;
};

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long HwmKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Whether the middle of the root holds any pel other than colour.
bool Changed(const Xlib& x, Display* dpy, Window root, int cx, int cy, unsigned long colour) {
    XImage* image = x.GetImage(dpy, root, cx / 2 - 16, cy / 2 - 16, 32, 32, AllPlanes, ZPixmap);
    if (!image) return false;
    bool changed = false;
    for (int y = 0; y < 32 && !changed; ++y)
        for (int i = 0; i < 32 && !changed; ++i) changed = (XGetPixel(image, i, y) & 0xFFFFFF) != colour;
    XDestroyImage(image);
    return changed;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    pid_t watched = 0;
    if (argc > 2 && std::strcmp(argv[1], "--pid") == 0) {
        watched = pid_t(std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: bench_root_watch [--pid PID] COMMAND [ARGS...]\n");
        return 2;
    }
    void* so = dlopen("libX11.so.6", RTLD_NOW);
    if (!so) return std::fprintf(stderr, "root_watch: no Xlib\n"), 2;
    Xlib x{reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(so, "XOpenDisplay")),
           reinterpret_cast<decltype(&XGetImage)>(dlsym(so, "XGetImage")),
           reinterpret_cast<decltype(&XSetWindowBackground)>(dlsym(so, "XSetWindowBackground")),
           reinterpret_cast<decltype(&XClearWindow)>(dlsym(so, "XClearWindow")),
           reinterpret_cast<decltype(&XSync)>(dlsym(so, "XSync"))};
    Display* dpy = x.OpenDisplay(nullptr);
    if (!dpy) return std::fprintf(stderr, "root_watch: no X display\n"), 2;
    const Window root = DefaultRootWindow(dpy);
    const int cx = DisplayWidth(dpy, DefaultScreen(dpy)), cy = DisplayHeight(dpy, DefaultScreen(dpy));
    const unsigned long colour = 0x123456;
    x.SetWindowBackground(dpy, root, colour);
    x.ClearWindow(dpy, root);
    x.Sync(dpy, False);

    const double start = Now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[first], nullptr, nullptr, argv + first, environ) != 0)
        return std::fprintf(stderr, "root_watch: cannot start %s\n", argv[first]), 2;
    double seen = -1;
    int status = 0;
    bool ended = false;
    rusage usage{};
    while (seen < 0 && Now() - start < 30000) {
        if (Changed(x, dpy, root, cx, cy, colour)) seen = Now() - start;
        if (!ended && wait4(child, &status, WNOHANG, &usage) == child) ended = true;
    }
    if (!ended) wait4(child, &status, 0, &usage);
    if (seen < 0) return std::fprintf(stderr, "root_watch: the root did not change within 30 s\n"), 1;
    std::printf("ms %.1f child_hwm_kb %ld pid_hwm_kb %ld\n", seen, usage.ru_maxrss, watched ? HwmKb(watched) : 0L);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
