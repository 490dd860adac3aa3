// Input to pixels through the host window, measured from outside: a PM
// program (a child process) shows a full-screen list box of 100,000 items
// on a 1920 x 1080 screen in its host window; this process presses the
// Down and Up keys through the X server (XTEST) and reads the window's pixels back
// from the X server (XShmGetImage of a strip across the list) until they
// change. The figure is the time from the key press to the changed pixels
// on the X server: the program's handling, its paint and its presentation.
//
//   DISPLAY=:N build/bench_window_latency [presses]     (an X server of 1920 x 1200 or more)
#include <dlfcn.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "os2.h"

namespace {

constexpr int kCx = 1920, kCy = 1080;
constexpr int kItems = 100000;
// The strip read back: across every row of the list, a few pels wide.
constexpr int kStripX = 40, kStripWidth = 8;

// The PM program: a frame filling the screen, its client a list box with
// the focus and its first item selected; Down and Up move the selection a row.
[[noreturn]] void RunProgram() {
    setenv("PM_DISPLAY", "sdl", 1);
    setenv("PM_SCREEN", "1920x1080", 1);
    std::string dir = (std::filesystem::temp_directory_path() / "pmlatency-XXXXXX").string();
    if (!mkdtemp(dir.data())) _exit(2);
    setenv("PM_PREFIX", dir.c_str(), 1);
    HAB hab = WinInitialize(0);
    if (!hab || !WinCreateMsgQueue(hab, 0)) _exit(3);
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "Latency", 0, NULLHANDLE, 0, nullptr);
    HWND list = WinCreateWindow(frame, WC_LISTBOX, "", WS_VISIBLE | LS_NOADJUSTPOS, 0, 0, 0, 0, frame, HWND_TOP,
                                FID_CLIENT, nullptr, nullptr);
    char sz[32];
    for (int i = 0; i < kItems; ++i) {
        std::snprintf(sz, sizeof sz, "PICTURE%06d.BMP", i);
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(sz));
    }
    WinSendMsg(list, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
    WinSetWindowPos(frame, HWND_TOP, 0, 0, kCx, kCy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, list);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
    _exit(0);
}

template <typename F>
bool Look(void* lib, const char* name, F* f) {
    *f = reinterpret_cast<F>(dlsym(lib, name));
    if (!*f) std::fprintf(stderr, "bench_window_latency: %s is missing\n", name);
    return *f != nullptr;
}

struct X {
    Display* (*open)(const char*);
    int (*sync)(Display*, Bool);
    int (*flush)(Display*);
    int (*warp)(Display*, Window, Window, int, int, unsigned, unsigned, int, int);
    KeyCode (*keycode)(Display*, KeySym);
    XImage* (*shmCreate)(Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned, unsigned);
    Bool (*shmAttach)(Display*, XShmSegmentInfo*);
    Bool (*shmGet)(Display*, Drawable, XImage*, int, int, unsigned long);
    int (*fakeKey)(Display*, unsigned, Bool, unsigned long);
};

bool LoadX(X* x) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xext = dlopen("libXext.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xext || !xtst) {
        std::fprintf(stderr, "bench_window_latency: needs libX11, libXext and libXtst\n");
        return false;
    }
    return Look(x11, "XOpenDisplay", &x->open) && Look(x11, "XSync", &x->sync) && Look(x11, "XFlush", &x->flush) &&
           Look(x11, "XWarpPointer", &x->warp) && Look(x11, "XKeysymToKeycode", &x->keycode) &&
           Look(xext, "XShmCreateImage", &x->shmCreate) && Look(xext, "XShmAttach", &x->shmAttach) &&
           Look(xext, "XShmGetImage", &x->shmGet) && Look(xtst, "XTestFakeKeyEvent", &x->fakeKey);
}

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, p)) text += buf;
        pclose(p);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    X x{};
    if (!getenv("DISPLAY") || !LoadX(&x)) {
        std::fprintf(stderr, "bench_window_latency: set DISPLAY to an X server (Xvfb :N -screen 0 1920x1200x24)\n");
        return 1;
    }
    const pid_t child = fork();
    if (child == 0) RunProgram();
    const std::string id = Output("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(child));
    const Window window = std::strtoul(id.c_str(), nullptr, 10);
    Display* dpy = x.open(nullptr);
    if (!window || !dpy) {
        std::fprintf(stderr, "bench_window_latency: the program's window did not appear\n");
        kill(child, SIGTERM);
        return 1;
    }
    XShmSegmentInfo shm{};
    XImage* strip =
        x.shmCreate(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), unsigned(DefaultDepth(dpy, DefaultScreen(dpy))),
                    ZPixmap, nullptr, &shm, kStripWidth, kCy);
    shm.shmid = shmget(IPC_PRIVATE, size_t(strip->bytes_per_line) * size_t(strip->height), IPC_CREAT | 0600);
    shm.shmaddr = strip->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    x.shmAttach(dpy, &shm);
    shmctl(shm.shmid, IPC_RMID, nullptr);
    const size_t bytes = size_t(strip->bytes_per_line) * size_t(strip->height);
    std::vector<char> last(bytes);
    auto read = [&] { return x.shmGet(dpy, window, strip, kStripX, 0, AllPlanes); };
    x.warp(dpy, None, window, 0, 0, 0, 0, kCx / 2, kCy / 2);
    x.sync(dpy, False);
    // Settled: the same pixels twice, half a second apart.
    for (int same = 0; same < 2;) {
        read();
        same = std::memcmp(last.data(), strip->data, bytes) == 0 ? same + 1 : 0;
        std::memcpy(last.data(), strip->data, bytes);
        usleep(500000);
    }
    const KeyCode down = x.keycode(dpy, 0xFF54 /* XK_Down */), up = x.keycode(dpy, 0xFF52 /* XK_Up */);
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < presses; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // Down 30 rows and up again, so the selection stays among the rows shown.
        const KeyCode key = i % 60 < 30 ? down : up;
        x.fakeKey(dpy, key, True, CurrentTime);
        x.fakeKey(dpy, key, False, CurrentTime);
        x.flush(dpy);
        bool changed = false;
        while (!changed && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2)) {
            read();
            changed = std::memcmp(last.data(), strip->data, bytes) != 0;
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (!changed) {
            ++lost;
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        std::memcpy(last.data(), strip->data, bytes);
        // At a typist's pace: a tenth of a second to the next press.
        usleep(100000);
        read();
        std::memcpy(last.data(), strip->data, bytes);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (ms.empty()) {
        std::fprintf(stderr, "bench_window_latency: no key press changed the window\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf(
        "key press to changed pixels on the X server, %zu presses (%d lost): median %.2f ms, p90 %.2f ms, "
        "max %.2f ms\n",
        ms.size(), lost, at(0.5), at(0.9), ms.back());
    return 0;
}
