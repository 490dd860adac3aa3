// The Wayland window: one xdg-shell toplevel whose pixels are shared-memory
// buffers (wl_shm), with no GL anywhere. The PM screen stays the surface in
// memory that the headless display has; each time the message loop goes
// idle this backend narrows what changed to the rows that differ from what
// the window shows, draws them into a buffer the compositor is not reading,
// and hands the compositor just those rectangles (wl_surface.damage_buffer).
// The screen is placed in the window as in the X11 window (Placement.h); a
// surface on an output of scale 2 gets buffers of twice its size, so each pel
// is a 2 x 2 block of the output's pixels. On an output of a fractional
// scale (1.5) the buffers are the output's pixels the window covers, and
// wp_viewporter gives the window its size apart from them, so the
// compositor shows them one to one instead of scaling a buffer of the next
// whole scale down.
//
// The message loop waits here (through Pump, WaylandToplevel.cpp), in poll()
// on the compositor's socket and on an eventfd that Wake() writes, up to the
// next timer (or key repeat), at most kMaxWaitMs at a time.
//
// This file opens the window, serves the message loop and the busy hook, and
// closes it; the other jobs lie beside it (WaylandState.h says which file
// holds which).
#include "WaylandDisplay.h"

#include <errno.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "../Backend.h"
#include "../WindowIdleSource.h"
#include "WaylandFrame.h"
#include "WaylandState.h"
#include "display/Display.h"
#include "dos/Busy.h"
#include "dos/HostSettings.h"
#include "pmwin.h"

namespace pm::display::wayland {
namespace {

constexpr int kMaxWaitMs = 1000;
// How often the busy hook looks at the compositor's events.
constexpr auto kBusyInterval = std::chrono::milliseconds(30);

dos::BusyHook g_previousHook = nullptr;
Clock::time_point g_lastBusyLook;

}  // namespace

State g;

bool Open(const gpi::Surface& screen, std::string* error) {
    if (!Connect(error)) return false;
    if (g.surface && g.wakeFd >= 0) return true;
    g.screenCx = screen.width;
    g.screenCy = screen.height;
    // The window's size is its own, unless the compositor chose one.
    if (!g.surface || g.pendingCx <= 0 || g.pendingCy <= 0) TakeOwnSize();
    if (!g.surface && !MapWindow(error)) return false;
    g.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    g.thread = std::this_thread::get_id();
    g.redraw = true;
    return true;
}

void ShowPointer(LONG iptr) {
    if (!g.surface || std::this_thread::get_id() != g.thread) return;
    if (iptr < 0) {
        dos::ReportOnce("pm: the Wayland window shows only system pointers; a loaded pointer shows as the arrow");
        iptr = SPTR_ARROW;
    }
    g.cursor.SetShape(iptr);
    ShowCursor();
    wl_display_flush(g.display);
}

LONG QueryPointerShape() { return g.cursor.Shape(); }

bool IsOpen() { return g.surface != nullptr; }

namespace {

class WindowSource : public WindowIdleSource {
public:
    bool OnIdle(int64_t msUntilTimer) override {
        // Other threads' loops only reach the source that was there before.
        if (std::this_thread::get_id() != g.thread || !g.surface) return PreviousOnIdle(msUntilTimer);
        g.input = false;
        Lost(!Pump(0));
        const int repeat = RepeatDue();
        // The program has handled all it had: the screen is as it will stay.
        Present();
        if (g.input || PreviousOnIdle(msUntilTimer)) return Looked();
        if (!MayWait()) return Looked();
        ReleaseSpare();
        int wait = msUntilTimer < 0 ? kMaxWaitMs : int(std::min<int64_t>(msUntilTimer, kMaxWaitMs));
        if (repeat >= 0) wait = std::min(wait, repeat);
        Lost(!Pump(wait));
        WaitOver();
        return Looked();
    }

private:
    void EndWait() override {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t put = write(g.wakeFd, &one, sizeof one);
    }
    // The compositor went away: the program is asked to end, once.
    void Lost(bool lost) {
        if (!lost || lostSaid_) return;
        lostSaid_ = true;
        const int error = wl_display_get_error(g.display);
        std::fprintf(stderr, "pm: the Wayland compositor closed the window's connection (%s); the program ends\n",
                     error == EPROTO ? "a protocol error"
                     : error         ? std::strerror(error)
                                     : "it went away");
        CurrentSink().CloseRequested();
        g.input = true;
    }

    bool lostSaid_ = false;
};

WindowSource g_source;

// While the program's only thread works, the compositor's events are still
// taken (its pings answered, the window's size followed); input goes to the
// window manager's queue, which the program reads when the work is over, as
// type-ahead on PM. The screen as last painted is shown again.
void ServeWhileBusy() {
    if (g_previousHook) g_previousHook();
    if (!g.surface || std::this_thread::get_id() != g.thread) return;
    const auto now = Clock::now();
    if (now - g_lastBusyLook < kBusyInterval) return;
    g_lastBusyLook = now;
    if (Pump(0)) Present();
}

}  // namespace

void Install() {
    if (!g.surface) return;
    g_source.Install();
    g_previousHook = dos::SetBusyHook(ServeWhileBusy);
}

void Close() {
    if (g.surface) {
        g_source.Uninstall();
        dos::SetBusyHook(g_previousHook);
        g_previousHook = nullptr;
    }
    if (!g.display) return;
    g.cursor.Close();
    CloseClientFrame();
    for (Buffer& b : g.buffers) DestroyBuffer(b);
    g.patch.Close();
    if (g.subcompositor) wl_subcompositor_destroy(g.subcompositor);
    if (g.viewport) wp_viewport_destroy(g.viewport);
    if (g.decoration) zxdg_toplevel_decoration_v1_destroy(g.decoration);
    if (g.toplevel) xdg_toplevel_destroy(g.toplevel);
    if (g.xsurface) xdg_surface_destroy(g.xsurface);
    if (g.surface) wl_surface_destroy(g.surface);
    if (g.pointer) wl_pointer_destroy(g.pointer);
    if (g.keyboard) wl_keyboard_destroy(g.keyboard);
    if (g.seat) wl_seat_destroy(g.seat);
    for (Output& o : g.outputs) {
        if (o.xdg) zxdg_output_v1_destroy(o.xdg);
        if (o.output) wl_output_destroy(o.output);
    }
    if (g.outputManager) zxdg_output_manager_v1_destroy(g.outputManager);
    if (g.viewporter) wp_viewporter_destroy(g.viewporter);
    if (g.decorations) zxdg_decoration_manager_v1_destroy(g.decorations);
    if (g.wm) xdg_wm_base_destroy(g.wm);
    if (g.shm) wl_shm_destroy(g.shm);
    if (g.compositor) wl_compositor_destroy(g.compositor);
    if (g.registry) wl_registry_destroy(g.registry);
    wl_display_disconnect(g.display);
    if (g.wakeFd >= 0) close(g.wakeFd);
    const PresentCounts counts = g.counts;
    g.~State();
    new (&g) State();
    g.counts = counts;
}

}  // namespace pm::display::wayland

namespace pm::display {
namespace {

class WaylandWindow final : public Backend {
public:
    bool HostScreenSize(int* cx, int* cy, std::string* error) override {
        return wayland::HostScreenSize(cx, cy, error);
    }
    bool Open(const gpi::Surface& screen, std::string* error) override { return wayland::Open(screen, error); }
    void StartInput() override { wayland::Install(); }
    void Close() override { wayland::Close(); }
    void ShowPointer(LONG iptr) override { wayland::ShowPointer(iptr); }
};

}  // namespace

Backend& WaylandBackend() {
    static WaylandWindow backend;
    return backend;
}

}  // namespace pm::display
