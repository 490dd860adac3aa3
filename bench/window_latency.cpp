// Input to pixels through the host window, measured from outside: a PM
// program (a child process) shows a full-screen list box of 100,000 items
// on a 1920 x 1080 screen in its host window; this process presses the
// Down and Up keys through the X server (XTEST) and reads the window's pixels back
// from the X server (XShmGetImage of a strip across the list) until they
// change. The figure is the time from the key press to the changed pixels
// on the X server: the program's handling, its paint and its presentation.
//
// With --enter, the window is a running program's (its X id given) whose
// focused list has an item selected: each round presses Enter (the list
// installs the item), then DELAY ms later (50 by default) Down or Up in turn, and times that
// key to the changed pixels of the list's rows. The rows are found first by
// one Down and Up read back over the whole window.
//
//   DISPLAY=:N build/bench_window_latency [presses]     (an X server of 1920 x 1200 or more)
//
// With --first, each of ROUNDS fresh programs gets a letter (P, which moves
// the list to its next item starting with it) as the first key it types,
// then ten more: the first letter is the one that reads the locale's compose
// table, so the two figures show what that costs a user's first key.
//
//   DISPLAY=:N build/bench_window_latency --enter WINDOW [rounds] [delay]
//   DISPLAY=:N build/bench_window_latency --first [rounds]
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
    setenv("PM_DISPLAY", "x11", 1);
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

using Clock = std::chrono::steady_clock;

// An image of a part of a window, read back through shared memory.
struct Shot {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    size_t bytes = 0;
    std::vector<char> last;
};

bool MakeShot(const X& x, Display* dpy, int cx, int cy, Shot* shot) {
    shot->image =
        x.shmCreate(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), unsigned(DefaultDepth(dpy, DefaultScreen(dpy))),
                    ZPixmap, nullptr, &shot->shm, unsigned(cx), unsigned(cy));
    if (!shot->image) return false;
    shot->bytes = size_t(shot->image->bytes_per_line) * size_t(shot->image->height);
    shot->shm.shmid = shmget(IPC_PRIVATE, shot->bytes, IPC_CREAT | 0600);
    shot->shm.shmaddr = shot->image->data = static_cast<char*>(shmat(shot->shm.shmid, nullptr, 0));
    shot->shm.readOnly = False;
    x.shmAttach(dpy, &shot->shm);
    shmctl(shot->shm.shmid, IPC_RMID, nullptr);
    shot->last.assign(shot->bytes, 0);
    return true;
}

// Reads the shot at (left, top) of window; whether it differs from the last one kept.
bool Differs(const X& x, Display* dpy, Window window, Shot* shot, int left, int top) {
    x.shmGet(dpy, window, shot->image, left, top, AllPlanes);
    return std::memcmp(shot->last.data(), shot->image->data, shot->bytes) != 0;
}

void Keep(Shot* shot) { std::memcpy(shot->last.data(), shot->image->data, shot->bytes); }

void Press(const X& x, Display* dpy, KeyCode key) {
    x.fakeKey(dpy, key, True, CurrentTime);
    x.fakeKey(dpy, key, False, CurrentTime);
    x.flush(dpy);
}

void Report(std::vector<double> ms, int lost, const char* what) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf("%s, %zu presses (%d lost): median %.2f ms, p90 %.2f ms, max %.2f ms\n", what, ms.size(), lost, at(0.5),
                at(0.9), ms.back());
}

// The --enter mode: a key delay ms after Enter, to the list's changed rows.
int EnterThenKey(const X& x, Display* dpy, Window window, int rounds, int delay) {
    Shot whole;
    if (!MakeShot(x, dpy, kCx, kCy, &whole)) return std::fprintf(stderr, "bench_window_latency: no image\n"), 1;
    const KeyCode down = x.keycode(dpy, 0xFF54 /* XK_Down */), up = x.keycode(dpy, 0xFF52 /* XK_Up */);
    const KeyCode enter = x.keycode(dpy, 0xFF0D /* XK_Return */);
    // The rows: the bounding box of what one Down changes.
    Differs(x, dpy, window, &whole, 0, 0);
    Keep(&whole);
    Press(x, dpy, down);
    usleep(500000);
    Differs(x, dpy, window, &whole, 0, 0);
    const int bpp = whole.image->bits_per_pixel / 8, stride = whole.image->bytes_per_line;
    int left = kCx, right = -1, top = kCy, bottom = -1;
    for (int y = 0; y < kCy; ++y)
        for (int i = 0; i < kCx; ++i)
            if (std::memcmp(&whole.last[size_t(y * stride + i * bpp)], whole.image->data + y * stride + i * bpp,
                            size_t(bpp)) != 0) {
                left = std::min(left, i), right = std::max(right, i);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    Press(x, dpy, up);
    usleep(500000);
    if (right < 0) return std::fprintf(stderr, "bench_window_latency: Down changed nothing in the window\n"), 1;
    std::fprintf(stderr, "bench_window_latency: the list's rows changed at %d,%d to %d,%d\n", left, top, right, bottom);
    Shot rows;
    if (!MakeShot(x, dpy, right - left + 1, bottom - top + 1, &rows)) return 1;
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < rounds; ++i) {
        Press(x, dpy, enter);
        usleep(useconds_t(delay) * 1000);
        Differs(x, dpy, window, &rows, left, top);
        Keep(&rows);
        const auto t0 = Clock::now();
        Press(x, dpy, i % 2 == 0 ? down : up);
        bool changed = false;
        while (!changed && Clock::now() - t0 < std::chrono::seconds(5))
            changed = Differs(x, dpy, window, &rows, left, top);
        if (changed)
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        else
            ++lost;
        // The hand-over and the desktop's picture done before the next round.
        sleep(2);
    }
    if (ms.empty()) return std::fprintf(stderr, "bench_window_latency: no key changed the list\n"), 1;
    const std::string what = "key " + std::to_string(delay) + " ms after Enter to the list's changed pixels";
    Report(ms, lost, what.c_str());
    return 0;
}

// The PM program started as a child, its window settled, and a strip across
// its list read back.
struct Started {
    pid_t child = -1;
    Display* dpy = nullptr;
    Window window = 0;
    Shot shot;  // the strip
    XImage* strip = nullptr;
    size_t bytes = 0;
    std::vector<char> last;
};

bool Start(const X& x, Started* p) {
    p->child = fork();
    if (p->child == 0) RunProgram();
    const std::string id = Output("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(p->child));
    p->window = std::strtoul(id.c_str(), nullptr, 10);
    if (!p->dpy) p->dpy = x.open(nullptr);
    if (!p->window || !p->dpy) {
        std::fprintf(stderr, "bench_window_latency: the program's window did not appear\n");
        kill(p->child, SIGTERM);
        return false;
    }
    Display* dpy = p->dpy;
    if (!p->strip) {
        if (!MakeShot(x, dpy, kStripWidth, kCy, &p->shot)) return false;
        p->strip = p->shot.image;
        p->bytes = p->shot.bytes;
    }
    p->last.assign(p->bytes, 0);
    x.warp(dpy, None, p->window, 0, 0, 0, 0, kCx / 2, kCy / 2);
    x.sync(dpy, False);
    // Settled: the same pixels twice, half a second apart.
    for (int same = 0; same < 2;) {
        x.shmGet(dpy, p->window, p->strip, kStripX, 0, AllPlanes);
        same = std::memcmp(p->last.data(), p->strip->data, p->bytes) == 0 ? same + 1 : 0;
        std::memcpy(p->last.data(), p->strip->data, p->bytes);
        usleep(500000);
    }
    return true;
}

// One key pressed and released: the milliseconds to the strip's change, or
// -1 when it did not change within 2 s.
double TimeKey(const X& x, Started* p, KeyCode key) {
    const auto t0 = Clock::now();
    Press(x, p->dpy, key);
    while (Clock::now() - t0 < std::chrono::seconds(2)) {
        x.shmGet(p->dpy, p->window, p->strip, kStripX, 0, AllPlanes);
        if (std::memcmp(p->last.data(), p->strip->data, p->bytes) != 0) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            usleep(100000);  // a typist's pace, and the picture settled
            x.shmGet(p->dpy, p->window, p->strip, kStripX, 0, AllPlanes);
            std::memcpy(p->last.data(), p->strip->data, p->bytes);
            return ms;
        }
    }
    return -1;
}

// The --first mode: the first typed key of fresh programs against the keys after it.
int FirstKeys(const X& x, int rounds) {
    std::vector<double> first, later;
    int lostFirst = 0, lostLater = 0;
    Started p;
    for (int r = 0; r < rounds; ++r) {
        if (!Start(x, &p)) return 1;
        const KeyCode letter = x.keycode(p.dpy, 'p');
        const double ms = TimeKey(x, &p, letter);
        if (ms >= 0)
            first.push_back(ms);
        else
            ++lostFirst;
        for (int i = 0; i < 10; ++i) {
            const double next = TimeKey(x, &p, letter);
            if (next >= 0)
                later.push_back(next);
            else
                ++lostLater;
        }
        kill(p.child, SIGTERM);
        waitpid(p.child, nullptr, 0);
    }
    if (first.empty() || later.empty())
        return std::fprintf(stderr, "bench_window_latency: no letter changed the list\n"), 1;
    Report(first, lostFirst, "the first typed key (the compose table read) to changed pixels");
    Report(later, lostLater, "the typed keys after it to changed pixels");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    X x{};
    if (!getenv("DISPLAY") || !LoadX(&x)) {
        std::fprintf(stderr, "bench_window_latency: set DISPLAY to an X server (Xvfb :N -screen 0 1920x1200x24)\n");
        return 1;
    }
    if (argc > 2 && std::strcmp(argv[1], "--enter") == 0) {
        Display* dpy = x.open(nullptr);
        const Window window = std::strtoul(argv[2], nullptr, 10);
        if (!dpy || !window) return std::fprintf(stderr, "bench_window_latency: no window %s\n", argv[2]), 1;
        return EnterThenKey(x, dpy, window, argc > 3 ? std::max(1, std::atoi(argv[3])) : 10,
                            argc > 4 ? std::max(0, std::atoi(argv[4])) : 50);
    }
    if (argc > 1 && std::strcmp(argv[1], "--first") == 0)
        return FirstKeys(x, argc > 2 ? std::max(1, std::atoi(argv[2])) : 10);
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    Started p;
    if (!Start(x, &p)) return 1;
    Display* dpy = p.dpy;
    const Window window = p.window;
    const pid_t child = p.child;
    const size_t bytes = p.bytes;
    XImage* strip = p.strip;
    std::vector<char>& last = p.last;
    auto read = [&] { return x.shmGet(dpy, window, strip, kStripX, 0, AllPlanes); };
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
    Report(ms, lost, "key press to changed pixels on the X server");
    return 0;
}
