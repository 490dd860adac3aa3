// The host-window display. The PM screen stays the surface in memory that
// the headless display has; this backend copies its damaged part into a
// streaming texture and shows it, scaled to the window (letterboxed) when
// the user resizes it. Mouse positions come back in screen pels, since the
// renderer's logical size is the screen's.
//
// The message loop waits here: as the loop's idle source this backend takes
// the host's events, and when there are none it blocks in
// SDL_WaitEventTimeout up to the next timer. A wake-up from another thread
// cannot interrupt that wait, so it is cut into slices of kMaxWaitMs.
#include "display/SdlDisplay.h"

#include <dlfcn.h>
#include <errno.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "display/Display.h"
#include "display/SdlInput.h"
#include "pmwin.h"
#include "win/EndProgram.h"

namespace pm::display::sdl {
namespace {

constexpr int kMaxWaitMs = 20;

// The SDL entry points this display uses, looked up when it opens.
#define PM_SDL_FUNCTIONS(X)                                                                                  \
    X(SDL_Init, int, (Uint32))                                                                               \
    X(SDL_Quit, void, (void))                                                                                \
    X(SDL_GetError, const char*, (void))                                                                     \
    X(SDL_GetCurrentVideoDriver, const char*, (void))                                                        \
    X(SDL_SetHint, SDL_bool, (const char*, const char*))                                                     \
    X(SDL_CreateWindow, SDL_Window*, (const char*, int, int, int, int, Uint32))                              \
    X(SDL_DestroyWindow, void, (SDL_Window*))                                                                \
    X(SDL_CreateRenderer, SDL_Renderer*, (SDL_Window*, int, Uint32))                                         \
    X(SDL_DestroyRenderer, void, (SDL_Renderer*))                                                            \
    X(SDL_RenderSetLogicalSize, int, (SDL_Renderer*, int, int))                                              \
    X(SDL_CreateTexture, SDL_Texture*, (SDL_Renderer*, Uint32, int, int, int))                               \
    X(SDL_DestroyTexture, void, (SDL_Texture*))                                                              \
    X(SDL_LockTexture, int, (SDL_Texture*, const SDL_Rect*, void**, int*))                                   \
    X(SDL_UnlockTexture, void, (SDL_Texture*))                                                               \
    X(SDL_SetRenderDrawColor, int, (SDL_Renderer*, Uint8, Uint8, Uint8, Uint8))                              \
    X(SDL_RenderClear, int, (SDL_Renderer*))                                                                 \
    X(SDL_RenderCopy, int, (SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*))                  \
    X(SDL_RenderPresent, void, (SDL_Renderer*))                                                              \
    X(SDL_PollEvent, int, (SDL_Event*))                                                                      \
    X(SDL_WaitEventTimeout, int, (SDL_Event*, int))                                                          \
    X(SDL_StartTextInput, void, (void))

struct Api {
#define PM_SDL_POINTER(name, ret, args) ret(*name) args = nullptr;
    PM_SDL_FUNCTIONS(PM_SDL_POINTER)
#undef PM_SDL_POINTER
};

void* g_lib = nullptr;
Api g_sdl;
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_cx = 0, g_cy = 0;
std::thread::id g_thread;  // the thread that opened the window; only it may touch SDL
SdlInput* g_input = nullptr;
bool g_redraw = false;  // the host lost the window's picture: show it again

bool LoadSdl(std::string* error) {
    if (g_lib)
        return true;
    g_lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!g_lib) {
        *error = std::string("cannot load SDL2 (install libsdl2-2.0-0): ") + dlerror();
        return false;
    }
#define PM_SDL_LOOKUP(name, ret, args)                                                  \
    g_sdl.name = reinterpret_cast<ret(*) args>(dlsym(g_lib, #name));                   \
    if (!g_sdl.name) {                                                                  \
        *error = "SDL2 lacks " #name;                                                   \
        dlclose(g_lib);                                                                 \
        g_lib = nullptr;                                                                \
        return false;                                                                   \
    }
    PM_SDL_FUNCTIONS(PM_SDL_LOOKUP)
#undef PM_SDL_LOOKUP
    return true;
}

// Hands one host event to PM; true if PM got something to do.
bool Handle(const SDL_Event& ev) {
    std::vector<win::InputEvent> events;
    switch (g_input->Translate(ev, &events)) {
    case SdlInput::Action::Input:
        for (const win::InputEvent& in : events)
            win::PostInput(in);
        return true;
    case SdlInput::Action::Close:
        win::CloseMainFrame();
        return true;
    case SdlInput::Action::Redraw:
        g_redraw = true;
        return false;
    case SdlInput::Action::None:
        return false;
    }
    return false;
}

class WindowSource : public win::IdleSource {
public:
    void Install() {
        if (win::QueryIdleSource() == this)
            return;
        previous_ = win::QueryIdleSource();
        win::SetIdleSource(this);
    }
    void Uninstall() {
        if (win::QueryIdleSource() == this)
            win::SetIdleSource(previous_);
        previous_ = nullptr;
    }

    bool OnIdle(int64_t msUntilTimer) override {
        // Other threads' loops only reach the source that was there before.
        if (std::this_thread::get_id() != g_thread || !g_window)
            return previous_ && previous_->OnIdle(msUntilTimer);
        bool busy = false;
        SDL_Event ev;
        while (g_sdl.SDL_PollEvent(&ev))
            busy |= Handle(ev);
        // The program has handled all it had: the screen is as it will stay.
        Present();
        if (busy)
            return true;
        if (previous_ && previous_->OnIdle(msUntilTimer))
            return true;
        const int wait = msUntilTimer < 0 ? kMaxWaitMs : int(std::min<int64_t>(msUntilTimer, kMaxWaitMs));
        if (g_sdl.SDL_WaitEventTimeout(&ev, wait))
            Handle(ev);
        // Either way the loop looks again: at the event, the timer, or what
        // another thread posted meanwhile.
        return true;
    }

private:
    win::IdleSource* previous_ = nullptr;
};

WindowSource g_source;

}  // namespace

bool Open(const gpi::Surface& screen, std::string* error) {
    if (g_window)
        return true;
    if (!LoadSdl(error))
        return false;
    // Keep the desktop's compositor running and the screen saver allowed.
    g_sdl.SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    g_sdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Scaling a letterboxed screen: nearest pels keep the picture sharp.
    g_sdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Ctrl+C and SIGTERM are the window manager's (win/EndProgram.h), not SDL's.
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
    g_cx = screen.width;
    g_cy = screen.height;
    const char* title = program_invocation_short_name && *program_invocation_short_name
                            ? program_invocation_short_name
                            : "PM screen";
    g_window = g_sdl.SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g_cx, g_cy,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (g_window)
        g_renderer = g_sdl.SDL_CreateRenderer(g_window, -1, 0);
    if (g_renderer)
        g_texture = g_sdl.SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, g_cx,
                                            g_cy);
    if (!g_texture || g_sdl.SDL_RenderSetLogicalSize(g_renderer, g_cx, g_cy) != 0) {
        *error = std::string("cannot open the window: ") + g_sdl.SDL_GetError();
        Close();
        return false;
    }
    g_sdl.SDL_StartTextInput();
    g_thread = std::this_thread::get_id();
    g_input = new SdlInput(g_cx, g_cy);
    g_redraw = true;
    return true;
}

void Install() {
    if (g_window)
        g_source.Install();
}

void Close() {
    g_source.Uninstall();
    if (g_texture)
        g_sdl.SDL_DestroyTexture(g_texture);
    if (g_renderer)
        g_sdl.SDL_DestroyRenderer(g_renderer);
    if (g_window)
        g_sdl.SDL_DestroyWindow(g_window);
    if (g_lib)
        g_sdl.SDL_Quit();  // also SDL's own connections (the session bus)
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
    delete g_input;
    g_input = nullptr;
}

bool IsOpen() {
    return g_window != nullptr;
}

void Present() {
    if (!g_window || std::this_thread::get_id() != g_thread)
        return;
    RECTL d;
    const bool damaged = TakeDamage(&d);
    if (!damaged && !g_redraw)
        return;
    if (g_redraw)
        d = RECTL{0, 0, g_cx, g_cy};
    g_redraw = false;
    const gpi::Surface& screen = Screen();
    const int x0 = std::max<LONG>(d.xLeft, 0), x1 = std::min<LONG>(d.xRight, g_cx);
    const int y0 = std::max<LONG>(d.yBottom, 0), y1 = std::min<LONG>(d.yTop, g_cy);
    if (x0 < x1 && y0 < y1) {
        // The texture is top row first; the surface bottom row first.
        const SDL_Rect rect{x0, g_cy - y1, x1 - x0, y1 - y0};
        void* pixels = nullptr;
        int pitch = 0;
        if (g_sdl.SDL_LockTexture(g_texture, &rect, &pixels, &pitch) == 0) {
            auto* dst = static_cast<unsigned char*>(pixels);
            for (int y = y1 - 1; y >= y0; --y, dst += pitch)
                std::memcpy(dst, screen.Row(y) + x0, size_t(x1 - x0) * sizeof(gpi::Pixel));
            g_sdl.SDL_UnlockTexture(g_texture);
        }
    }
    g_sdl.SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    g_sdl.SDL_RenderClear(g_renderer);
    g_sdl.SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    g_sdl.SDL_RenderPresent(g_renderer);
}

}  // namespace pm::display::sdl
