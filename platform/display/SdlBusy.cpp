// The host window's pointer, and the host window while the program's thread
// is busy. SDL is already loaded by SdlDisplay.cpp; the few functions needed
// here are looked up in it once.
//
// A long job on the program's only thread (a program run synchronously, a
// large folder listed) leaves no time for the message loop, so the host's
// events wait. Input may wait: it reaches the program, in order, when the
// job is over, as type-ahead does on PM. But a host window that is uncovered
// or resized must be drawn again at once, or it shows whatever was over it.
// So the base services call the busy hook while they work, and the hook
// takes only those window events out of SDL's queue and shows the screen as
// it was last painted. Nothing of the program runs meanwhile: its windows
// repaint what changed once the job ends.
#include <dlfcn.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "display/Display.h"
#include "HostPointer.h"
#include "SdlDisplay.h"
#include "dos/Busy.h"
#include "dos/HostSettings.h"
#include "pmwin.h"

namespace pm::display::sdl {
namespace {

// How often the busy hook looks at the host's events.
constexpr auto kBusyInterval = std::chrono::milliseconds(30);

struct Functions {
    decltype(&SDL_CreateSystemCursor) createSystemCursor = nullptr;
    decltype(&SDL_SetCursor) setCursor = nullptr;
    decltype(&SDL_ShowCursor) showCursor = nullptr;
    decltype(&SDL_PumpEvents) pumpEvents = nullptr;
    decltype(&SDL_FilterEvents) filterEvents = nullptr;
};

const Functions* Sdl() {
    static Functions f;
    static bool loaded = [] {
        void* lib = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!lib) return false;
        f.createSystemCursor = reinterpret_cast<decltype(f.createSystemCursor)>(::dlsym(lib, "SDL_CreateSystemCursor"));
        f.setCursor = reinterpret_cast<decltype(f.setCursor)>(::dlsym(lib, "SDL_SetCursor"));
        f.showCursor = reinterpret_cast<decltype(f.showCursor)>(::dlsym(lib, "SDL_ShowCursor"));
        f.pumpEvents = reinterpret_cast<decltype(f.pumpEvents)>(::dlsym(lib, "SDL_PumpEvents"));
        f.filterEvents = reinterpret_cast<decltype(f.filterEvents)>(::dlsym(lib, "SDL_FilterEvents"));
        ::dlclose(lib);  // SdlDisplay.cpp keeps its own reference
        return f.createSystemCursor && f.setCursor && f.showCursor && f.pumpEvents && f.filterEvents;
    }();
    if (!loaded)
        dos::ReportOnce(
            "pm: SDL's cursor and event functions cannot be found: the pointer's shape and the window "
            "while the program is busy are not shown");
    return loaded ? &f : nullptr;
}

std::thread::id g_thread;
std::chrono::steady_clock::time_point g_lastLook;
dos::BusyHook g_previousHook = nullptr;

// The host cursor of each system pointer, made when first shown; SDL keeps
// them until it quits.
SDL_Cursor* g_cursors[SPTR_WAIT + 1] = {};
HostPointer g_pointer;

SDL_SystemCursor HostCursor(LONG iptr) {
    switch (iptr) {
    case SPTR_TEXT: return SDL_SYSTEM_CURSOR_IBEAM;
    case SPTR_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Takes the events that ask for the window to be drawn again out of the
// queue (all others stay, in order) and notes that one came.
int TakeRedraw(void* userdata, SDL_Event* ev) {
    if (ev->type != SDL_WINDOWEVENT) return 1;
    switch (ev->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: *static_cast<bool*>(userdata) = true; return 0;
    default: return 1;
    }
}

void Show(const Functions* f, LONG iptr) {
    if (iptr == 0) {
        f->showCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor*& cursor = g_cursors[iptr];
    if (!cursor) cursor = f->createSystemCursor(HostCursor(iptr));
    if (cursor) f->setCursor(cursor);
    f->showCursor(SDL_ENABLE);
}

void ServeWhileBusy() {
    if (g_previousHook) g_previousHook();
    if (!IsOpen() || std::this_thread::get_id() != g_thread) return;
    const Functions* f = Sdl();
    if (!f) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - g_lastLook < kBusyInterval) return;
    g_lastLook = now;
    if (const auto due = g_pointer.Due(now)) Show(f, *due);
    f->pumpEvents();
    bool redraw = false;
    f->filterEvents(TakeRedraw, &redraw);
    // The window shows only what it sent; a damaged screen would be narrowed
    // to the rows that changed, and after an expose nothing has.
    if (redraw) RedrawAll();
    Present();
}

}  // namespace

void StartBusyService() {
    g_thread = std::this_thread::get_id();
    g_previousHook = dos::SetBusyHook(ServeWhileBusy);
}

void StopBusyService() {
    dos::SetBusyHook(g_previousHook);
    g_previousHook = nullptr;
    for (SDL_Cursor*& cursor : g_cursors) cursor = nullptr;  // SDL_Quit freed them
    g_pointer = HostPointer();
}

void ShowPointer(LONG iptr) {
    // SDL is looked at only once the window is open, so it is loaded.
    if (!IsOpen() || std::this_thread::get_id() != g_thread) return;
    const Functions* f = Sdl();
    if (!f) return;
    if (iptr < 0) {
        dos::ReportOnce("pm: the host window shows only system pointers; a loaded pointer shows as the arrow");
        iptr = SPTR_ARROW;
    }
    if (const auto show = g_pointer.Set(iptr, std::chrono::steady_clock::now())) Show(f, *show);
}

int64_t ShowDuePointer() {
    if (!IsOpen() || std::this_thread::get_id() != g_thread) return -1;
    const Functions* f = Sdl();
    if (!f) return -1;
    const auto now = std::chrono::steady_clock::now();
    if (const auto due = g_pointer.Due(now)) Show(f, *due);
    return g_pointer.MsUntilDue(now);
}

}  // namespace pm::display::sdl
