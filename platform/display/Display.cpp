// The display's facade: the screen surface that the window manager paints
// and the parts of it changed since a backend last looked, shown by one of
// backends (Backend.h): the headless one, or a host window (PM_DISPLAY=x11
// on X11, wayland on Wayland).
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "Backend.h"
#include "display/Display.h"
#include "display/Input.h"
#include "display/Png.h"
#include "dos/HostSettings.h"
#include "dos/Settings.h"
#include "os2def.h"

namespace pm::display {
namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;
constexpr int kMaxSide = 16384;
// More separate changes than this are kept as their bounding box: past a
// handful, one larger copy costs less than many small ones.
constexpr size_t kMaxDamageRects = 16;

bool g_open = false;
Backend* g_backend = nullptr;
Sink* g_sink = nullptr;
gpi::Surface g_screen;
// The parts of the screen changed since a backend last looked; no two of
// them overlap or touch.
std::vector<RECTL> g_damage;

bool Empty(const RECTL& r) { return r.xLeft >= r.xRight || r.yBottom >= r.yTop; }

// Overlapping or sharing an edge: such rectangles are kept as one.
bool Touch(const RECTL& a, const RECTL& b) {
    return a.xLeft <= b.xRight && b.xLeft <= a.xRight && a.yBottom <= b.yTop && b.yBottom <= a.yTop;
}

RECTL Union(const RECTL& a, const RECTL& b) {
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
                 std::max(a.yTop, b.yTop)};
}

RECTL Bounds(const std::vector<RECTL>& rects) {
    RECTL box = rects.front();
    for (const RECTL& r : rects) box = Union(box, r);
    return box;
}

// "WxH" with both sides in 1..kMaxSide.
bool ParseSize(const char* text, int* cx, int* cy) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text, "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    *cx = w;
    *cy = h;
    return true;
}

}  // namespace

void SetSink(Sink* sink) { g_sink = sink; }

Sink& CurrentSink() {
    if (!g_sink) {
        std::fprintf(stderr, "pm: the display has no window manager to hand its input to\n");
        std::abort();
    }
    return *g_sink;
}

bool Open() {
    if (g_open) return true;
    const std::string kind = pm::dos::DisplayName();
    // "sdl" is the X11 window's older name, which users' settings and
    // scripts still give.
    const bool x11 = kind == "x11" || kind == "sdl";
    const bool window = x11 || kind == "wayland";
    if (kind != "headless" && !window) {
        std::fprintf(stderr, "pm: display '%s' is not one of headless, x11, wayland (PM_DISPLAY)\n", kind.c_str());
        return false;
    }
    Backend* backend = x11 ? &X11Backend() : kind == "wayland" ? &WaylandBackend() : &HeadlessBackend();
    int cx = kDefaultWidth, cy = kDefaultHeight;
    // PM_SCREEN, else the user's settings file.
    const std::string screen = pm::dos::HostSetting("screen");
    const char* size = screen.c_str();
    if (screen == "auto") {
        // The host display's size, in its own scale; headless (or when the
        // host display cannot be asked) the default.
        std::string ignored;
        if (backend->HostScreenSize(&cx, &cy, &ignored) && (cx > kMaxSide || cy > kMaxSide))
            cx = kDefaultWidth, cy = kDefaultHeight;
    } else if (*size && !ParseSize(size, &cx, &cy)) {
        std::fprintf(stderr, "pm: screen size %s is not WIDTHxHEIGHT or auto (PM_SCREEN or settings.conf)\n", size);
        return false;
    }
    g_screen = gpi::Surface(cx, cy, 0xFF000000u);
    g_damage.assign(1, RECTL{0, 0, cx, cy});
    std::string error;
    if (window && !backend->Open(g_screen, &error)) {
        if (pm::dos::DisplayChosenByUser()) {
            std::fprintf(stderr, "pm: display '%s': %s\n", kind.c_str(), error.c_str());
            g_screen = gpi::Surface();
            return false;
        }
        // Chosen for the user: a window that cannot open is not the end.
        std::fprintf(stderr, "pm: no window on the host display (%s); starting on the headless display\n",
                     error.c_str());
        backend = &HeadlessBackend();
        backend->Open(g_screen, &error);
    } else if (!window && !pm::dos::DisplayChosenByUser()) {
        std::fprintf(stderr,
                     "pm: no host display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "starting on the headless display\n");
    }
    g_backend = backend;
    g_open = true;
    return true;
}

void StartInput() {
    if (g_backend) g_backend->StartInput();
}

void Close() {
    if (g_backend) g_backend->Close();
    g_backend = nullptr;
    g_open = false;
    g_screen = gpi::Surface();
    g_damage.clear();
}

bool IsOpen() { return g_open; }

bool ShownToNobody() { return !g_backend || g_backend == &HeadlessBackend(); }

gpi::Surface& Screen() {
    if (!g_open) {
        std::fprintf(stderr, "pm: the display is used before it is open\n");
        std::abort();
    }
    return g_screen;
}

int ScreenWidth() { return g_open ? g_screen.width : 0; }

int ScreenHeight() { return g_open ? g_screen.height : 0; }

void Damage(int x, int y, int cx, int cy) {
    if (!g_open || cx <= 0 || cy <= 0) return;
    RECTL r{x, y, x + cx, y + cy};
    // A rectangle that grows by a merge may reach others: merge until none
    // touches it.
    for (size_t i = 0; i < g_damage.size();) {
        if (Touch(g_damage[i], r)) {
            r = Union(g_damage[i], r);
            g_damage.erase(g_damage.begin() + std::ptrdiff_t(i));
            i = 0;
        } else {
            ++i;
        }
    }
    g_damage.push_back(r);
    if (g_damage.size() > kMaxDamageRects) g_damage.assign(1, Bounds(g_damage));
}

bool TakeDamage(RECTL* changed) {
    if (!g_open || g_damage.empty()) return false;
    *changed = Bounds(g_damage);
    g_damage.clear();
    return !Empty(*changed);
}

void TakeDamageRects(std::vector<RECTL>* changed) {
    changed->clear();
    if (!g_open) return;
    changed->swap(g_damage);
}

void ShowPointer(LONG iptr) {
    if (g_backend) g_backend->ShowPointer(iptr);
}

bool WriteScreenshot(const std::string& path, std::string* error) {
    if (!g_open) {
        if (error) *error = "no display is open";
        return false;
    }
    return WritePng(g_screen, path, error);
}

}  // namespace pm::display
