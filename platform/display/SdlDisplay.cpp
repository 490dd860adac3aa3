// The host-window display. The PM screen stays the surface in memory that
// the headless display has; this backend copies the rectangles that changed
// into the window's own surface (SDL_GetWindowSurface: shared memory with
// the X server, no GL) and hands the host just those rectangles. The screen
// is shown at a whole scale when the window is large enough (Placement.h),
// with margins in the desktop's colour.
//
// The message loop waits here: as the loop's idle source this backend takes
// the host's events, and when there are none it blocks in
// SDL_WaitEventTimeout up to the next timer. A message posted meanwhile (by
// another thread) ends that wait with an event pushed to SDL's queue; the
// wait is still cut at kMaxWaitMs, so that nothing can keep the loop asleep
// for long.
#include "SdlDisplay.h"

#include <dlfcn.h>
#include <errno.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Backend.h"
#include "SdlInput.h"
#include "WindowIdleSource.h"
#include "WindowPixels.h"
#include "display/Display.h"
#include "display/Input.h"
#include "gpi/Color.h"
#include "pmgpi.h"
#include "pmwin.h"

namespace pm::display::sdl {
namespace {

constexpr int kMaxWaitMs = 1000;

// The SDL entry points this display uses, looked up when it opens.
#define PM_SDL_FUNCTIONS(X)                                                             \
    X(SDL_Init, int, (Uint32))                                                          \
    X(SDL_Quit, void, (void))                                                           \
    X(SDL_GetError, const char*, (void))                                                \
    X(SDL_GetCurrentVideoDriver, const char*, (void))                                   \
    X(SDL_SetHint, SDL_bool, (const char*, const char*))                                \
    X(SDL_GetDesktopDisplayMode, int, (int, SDL_DisplayMode*))                          \
    X(SDL_GetDisplayDPI, int, (int, float*, float*, float*))                            \
    X(SDL_CreateWindow, SDL_Window*, (const char*, int, int, int, int, Uint32))         \
    X(SDL_DestroyWindow, void, (SDL_Window*))                                           \
    X(SDL_GetWindowSize, void, (SDL_Window*, int*, int*))                               \
    X(SDL_GetWindowSurface, SDL_Surface*, (SDL_Window*))                                \
    X(SDL_UpdateWindowSurfaceRects, int, (SDL_Window*, const SDL_Rect*, int))           \
    X(SDL_LockSurface, int, (SDL_Surface*))                                             \
    X(SDL_UnlockSurface, void, (SDL_Surface*))                                          \
    X(SDL_FillRect, int, (SDL_Surface*, const SDL_Rect*, Uint32))                       \
    X(SDL_MapRGB, Uint32, (const SDL_PixelFormat*, Uint8, Uint8, Uint8))                \
    X(SDL_ConvertPixels, int, (int, int, Uint32, const void*, int, Uint32, void*, int)) \
    X(SDL_PollEvent, int, (SDL_Event*))                                                 \
    X(SDL_PushEvent, int, (SDL_Event*))                                                 \
    X(SDL_WaitEventTimeout, int, (SDL_Event*, int))                                     \
    X(SDL_StartTextInput, void, (void))

struct Api {
#define PM_SDL_POINTER(name, ret, args) ret(*name) args = nullptr;
    PM_SDL_FUNCTIONS(PM_SDL_POINTER)
#undef PM_SDL_POINTER
};

void* g_lib = nullptr;
Api g_sdl;
bool g_started = false;  // SDL's video is up (SDL_Init)
SDL_Window* g_window = nullptr;
SDL_Surface* g_surface = nullptr;      // the window's pixels as last seen; SDL replaces it on a resize
int g_surfaceCx = 0, g_surfaceCy = 0;  // its size when the screen was placed in it
int g_cx = 0, g_cy = 0;
int g_hostScale = 1;  // the host display's scale factor, found by HostScreenSize
Placement g_place;
std::thread::id g_thread;  // the thread that opened the window; only it may touch SDL
SdlInput* g_input = nullptr;
bool g_redraw = false;  // the host lost the window's picture: show it again
PresentCounts g_counts;
std::vector<RECTL> g_damage;   // reused by every Present
std::vector<RECTL> g_changed;  // likewise
std::vector<SDL_Rect> g_sent;  // likewise
std::vector<Uint32> g_row;     // one scaled row, for surfaces of another pixel format

bool LoadSdl(std::string* error) {
    if (g_lib) return true;
    g_lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!g_lib) {
        *error = std::string("cannot load SDL2 (install libsdl2-2.0-0): ") + dlerror();
        return false;
    }
#define PM_SDL_LOOKUP(name, ret, args)                               \
    g_sdl.name = reinterpret_cast<ret(*) args>(dlsym(g_lib, #name)); \
    if (!g_sdl.name) {                                               \
        *error = "SDL2 lacks " #name;                                \
        dlclose(g_lib);                                              \
        g_lib = nullptr;                                             \
        return false;                                                \
    }
    PM_SDL_FUNCTIONS(PM_SDL_LOOKUP)
#undef PM_SDL_LOOKUP
    return true;
}

// Hands one host event to PM; true if PM got something to do.
bool Handle(const SDL_Event& ev) {
    std::vector<InputEvent> events;
    const SdlInput::Action action = g_input->Translate(ev, &events);
    if (g_input->TakeRefused()) CurrentSink().Refused();
    switch (action) {
    case SdlInput::Action::Input:
        for (const InputEvent& in : events) CurrentSink().Input(in);
        return true;
    case SdlInput::Action::Refused: return true;
    case SdlInput::Action::Close: CurrentSink().CloseRequested(); return true;
    case SdlInput::Action::Redraw: g_redraw = true; return false;
    case SdlInput::Action::None: return false;
    }
    return false;
}

class WindowSource : public WindowIdleSource {
public:
    bool OnIdle(int64_t msUntilTimer) override {
        // Other threads' loops only reach the source that was there before.
        if (std::this_thread::get_id() != g_thread || !g_window) return PreviousOnIdle(msUntilTimer);
        bool busy = false;
        SDL_Event ev;
        while (g_sdl.SDL_PollEvent(&ev)) busy |= Handle(ev);
        // The program has handled all it had: the screen is as it will stay.
        Present();
        if (busy || PreviousOnIdle(msUntilTimer)) return Looked();
        // Later wake-ups push an event that ends the wait.
        if (!MayWait()) return Looked();
        // A wait pointer still to come ends the wait when it is due.
        const int64_t pointerDue = ShowDuePointer();
        if (pointerDue >= 0 && (msUntilTimer < 0 || pointerDue < msUntilTimer)) msUntilTimer = pointerDue;
        const int wait = msUntilTimer < 0 ? kMaxWaitMs : int(std::min<int64_t>(msUntilTimer, kMaxWaitMs));
        const bool got = g_sdl.SDL_WaitEventTimeout(&ev, wait) != 0;
        WaitOver();
        if (got) Handle(ev);
        // Either way the loop looks again: at the event, the timer, or what
        // another thread posted meanwhile.
        return Looked();
    }

private:
    void EndWait() override {
        SDL_Event ev{};
        ev.type = SDL_USEREVENT;
        g_sdl.SDL_PushEvent(&ev);
    }
};

WindowSource g_source;

// Loads SDL and starts its video; false with a message.
bool Start(std::string* error) {
    if (g_started) return true;
    if (!LoadSdl(error)) return false;
    // Keep the desktop's compositor running and the screen saver allowed.
    g_sdl.SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    g_sdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window's surface is the host's own buffer (X11 shared memory), not
    // a GL texture: left to itself SDL would open a GL context to decide,
    // loading the GL driver (tens of megabytes) for a software picture.
    g_sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ctrl+C and SIGTERM are the window manager's, not SDL's.
    g_sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (g_sdl.SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no host display: ") + g_sdl.SDL_GetError();
        return false;
    }
    // When X11 and Wayland both fail SDL tries its other drivers, down to
    // one that draws nowhere: a window nobody sees is no window. A driver
    // the user named in SDL_VIDEODRIVER is taken as it is.
    const char* driver = g_sdl.SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if ((!named || !*named) && chosen != "x11" && chosen != "wayland") {
        *error = "no host display: neither X11 nor Wayland could be reached (SDL offered '" + chosen + "')";
        g_sdl.SDL_Quit();
        return false;
    }
    g_started = true;
    return true;
}

// The font resolution the X server's resources announce (Xft.dpi, set by
// the desktop to say its scale), 0 when there is none.
float XftDpi() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return 0;
    auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto resources = reinterpret_cast<char* (*)(void*)>(dlsym(x11, "XResourceManagerString"));
    auto close = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    float dpi = 0;
    if (void* dpy = open && resources && close ? open(nullptr) : nullptr) {
        // One resource a line: "Xft.dpi:\t192".
        const char* text = resources(dpy);
        for (const char* line = text; line && *line;) {
            if (std::strncmp(line, "Xft.dpi:", 8) == 0) dpi = std::strtof(line + 8, nullptr);
            const char* next = std::strchr(line, '\n');
            line = next ? next + 1 : nullptr;
        }
        close(dpy);
    }
    dlclose(x11);
    return dpi > 0 ? dpi : 0;
}

// The host display's scale factor: what the desktop announces (GDK_SCALE,
// else Xft.dpi on X11), else the display's density, against the 96 pixels
// an inch of a scale of 1.
float HostScale() {
    if (const char* gdk = std::getenv("GDK_SCALE"); gdk && *gdk) {
        const int scale = std::atoi(gdk);
        if (scale >= 1 && scale <= 8) return float(scale);
    }
    const char* driver = g_sdl.SDL_GetCurrentVideoDriver();
    float dpi = driver && std::strcmp(driver, "x11") == 0 ? XftDpi() : 0;
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (dpi <= 0 && g_sdl.SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0) dpi = hdpi;
    return dpi > 0 ? std::clamp(dpi / 96.0f, 1.0f, 8.0f) : 1.0f;
}

// The host's 24-bit visuals are these; their pels are ours byte for byte.
bool DirectFormat() {
    const Uint32 format = g_surface->format->format;
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

// The window's surface as 32-bit pixels (DirectFormat).
WindowPixels Pixels() {
    return WindowPixels{static_cast<uint32_t*>(g_surface->pixels), g_surface->w, g_surface->h, g_surface->pitch};
}

// Draws the screen rectangle r (PM coordinates) into the window's surface;
// the window rectangle it covers, empty when none.
SDL_Rect Draw(const RECTL& r) {
    const gpi::Surface& screen = Screen();
    if (DirectFormat()) {
        const WindowRect at = DrawScreenRect(screen, g_place, Pixels(), r);
        return SDL_Rect{at.x, at.y, at.cx, at.cy};
    }
    // Another pixel format: each row scaled, then converted.
    const WindowRect at = WindowRectOf(screen, g_place, Pixels(), r);
    g_row.resize(size_t(at.cx));
    const Uint32 format = g_surface->format->format;
    const int bpp = g_surface->format->BytesPerPixel;
    for (int wy = at.y; wy < at.y + at.cy; ++wy) {
        unsigned char* line = static_cast<unsigned char*>(g_surface->pixels) + size_t(wy) * size_t(g_surface->pitch);
        ScaleRow(g_place, screen.Row(g_cy - 1 - g_place.ScreenRow(wy)), at.x, at.x + at.cx, g_row.data());
        g_sdl.SDL_ConvertPixels(at.cx, 1, SDL_PIXELFORMAT_ARGB8888, g_row.data(), at.cx * 4, format,
                                line + size_t(at.x) * size_t(bpp), g_surface->pitch);
    }
    return SDL_Rect{at.x, at.y, at.cx, at.cy};
}

// Shrinks a damaged rectangle to the bands of rows in it that differ from
// what the window shows (WindowPixels.h); the window's surface holds what was
// shown, so nothing else is kept. Another pixel format is sent as damaged.
void Narrow(const RECTL& r, std::vector<RECTL>* out) {
    if (DirectFormat())
        NarrowDamage(Screen(), g_place, Pixels(), r, out);
    else
        out->push_back(r);
}

// The margins around the screen, in the desktop's colour.
void FillMargins() {
    gpi::Pixel pel = 0xFF000000u;
    gpi::ResolveColor(SYSCLR_BACKGROUND, false, gpi::ColorRole::Background, &pel);
    const Uint32 colour = g_sdl.SDL_MapRGB(g_surface->format, Uint8(pel >> 16), Uint8(pel >> 8), Uint8(pel));
    const int w = g_surface->w, h = g_surface->h;
    const SDL_Rect strips[] = {
        {0, 0, w, g_place.y},
        {0, g_place.y + g_place.cy, w, h - g_place.y - g_place.cy},
        {0, g_place.y, g_place.x, g_place.cy},
        {g_place.x + g_place.cx, g_place.y, w - g_place.x - g_place.cx, g_place.cy},
    };
    for (const SDL_Rect& strip : strips)
        if (strip.w > 0 && strip.h > 0) g_sdl.SDL_FillRect(g_surface, &strip, colour);
}

}  // namespace

bool HostScreenSize(int* cx, int* cy, std::string* error) {
    if (!Start(error)) return false;
    SDL_DisplayMode mode{};
    if (g_sdl.SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        *error = std::string("the host display's size is unknown: ") + g_sdl.SDL_GetError();
        return false;
    }
    const float scale = HostScale();
    // The window opens at the whole part of the scale (1.5 shows 1:1).
    g_hostScale = std::max(1, int(scale));
    *cx = std::max(1, int(float(mode.w) / scale));
    *cy = std::max(1, int(float(mode.h) / scale));
    return true;
}

bool Open(const gpi::Surface& screen, std::string* error) {
    if (g_window) return true;
    if (!Start(error)) return false;
    g_cx = screen.width;
    g_cy = screen.height;
    const char* title =
        program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name : "PM screen";
    // A screen sized from the host display opens at the display's scale, so
    // that it fills what it was measured from.
    g_window = g_sdl.SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g_cx * g_hostScale,
                                      g_cy * g_hostScale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (g_window) g_surface = g_sdl.SDL_GetWindowSurface(g_window);
    if (!g_surface) {
        *error = std::string("cannot open the window: ") + g_sdl.SDL_GetError();
        Close();
        return false;
    }
    g_sdl.SDL_StartTextInput();
    g_thread = std::this_thread::get_id();
    g_input = new SdlInput(g_cx, g_cy);
    g_surface = nullptr;  // Present places the screen in it
    g_redraw = true;
    return true;
}

void Install() {
    if (g_window) g_source.Install();
}

void Close() {
    g_source.Uninstall();
    if (g_window) g_sdl.SDL_DestroyWindow(g_window);  // and its surface
    if (g_started) g_sdl.SDL_Quit();                  // also SDL's own connections (the session bus)
    g_started = false;
    g_window = nullptr;
    g_surface = nullptr;
    g_hostScale = 1;
    delete g_input;
    g_input = nullptr;
}

bool IsOpen() { return g_window != nullptr; }

void RedrawAll() { g_redraw = true; }

void Present() {
    if (!g_window || std::this_thread::get_id() != g_thread) return;
    SDL_Surface* surface = g_sdl.SDL_GetWindowSurface(g_window);
    if (!surface) return;  // the host has no buffer for the window now (it is being resized)
    if (surface != g_surface || surface->w != g_surfaceCx || surface->h != g_surfaceCy) {
        // A new or resized window: place the screen in it anew.
        g_surface = surface;
        g_surfaceCx = surface->w;
        g_surfaceCy = surface->h;
        g_place = PlaceScreen(g_cx, g_cy, surface->w, surface->h);
        int w = 0, h = 0;
        g_sdl.SDL_GetWindowSize(g_window, &w, &h);
        g_input->SetPlacement(g_place, w > 0 ? float(surface->w) / float(w) : 1.0f);
        g_redraw = true;
    }
    TakeDamageRects(&g_damage);
    if (g_damage.empty() && !g_redraw) return;
    const bool locked = SDL_MUSTLOCK(g_surface);
    if (locked && g_sdl.SDL_LockSurface(g_surface) != 0) return;
    g_sent.clear();
    if (g_redraw) {
        FillMargins();
        Draw(RECTL{0, 0, g_cx, g_cy});
        g_sent.push_back(SDL_Rect{0, 0, g_surface->w, g_surface->h});
    } else {
        g_changed.clear();
        for (const RECTL& r : g_damage) Narrow(r, &g_changed);
        for (const RECTL& r : g_changed)
            if (const SDL_Rect sent = Draw(r); sent.w > 0 && sent.h > 0) g_sent.push_back(sent);
    }
    if (locked) g_sdl.SDL_UnlockSurface(g_surface);
    g_redraw = false;
    if (g_sent.empty()) return;
    g_sdl.SDL_UpdateWindowSurfaceRects(g_window, g_sent.data(), int(g_sent.size()));
    ++g_counts.updates;
    g_counts.rects += g_sent.size();
    for (const SDL_Rect& r : g_sent) g_counts.pixels += uint64_t(r.w) * uint64_t(r.h);
}

PresentCounts QueryPresentCounts() { return g_counts; }

Placement QueryPlacement() { return g_place; }

}  // namespace pm::display::sdl

namespace pm::display {
namespace {

class SdlWindow final : public Backend {
public:
    bool HostScreenSize(int* cx, int* cy, std::string* error) override { return sdl::HostScreenSize(cx, cy, error); }
    bool Open(const gpi::Surface& screen, std::string* error) override { return sdl::Open(screen, error); }
    void StartInput() override {
        sdl::Install();
        sdl::StartBusyService();
    }
    void Close() override {
        if (sdl::IsOpen()) sdl::StopBusyService();
        sdl::Close();
    }
    void ShowPointer(LONG iptr) override {
        if (sdl::IsOpen()) sdl::ShowPointer(iptr);
    }
};

}  // namespace

Backend& SdlBackend() {
    static SdlWindow backend;
    return backend;
}

}  // namespace pm::display
