// The window as the compositor knows it: its surface, the toplevel and its
// frame, its size as configured, and the reading of the compositor's events.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "WaylandFrame.h"
#include "WaylandState.h"
#include "display/Display.h"
#include "dos/HostSettings.h"

namespace pm::display::wayland {

// --- the window ------------------------------------------------------------

// The window's own size, when the compositor leaves it to the window: the
// screen's at the output's whole scale; at a fractional one, the size whose
// pixels show the screen at the whole part of it (at 1.5, a pixel a pel, as
// on X11).
void TakeOwnSize() {
    const double ppu = PixelsPerUnit();
    const double whole = std::max(1.0, std::floor(ppu));
    g.windowCx = int(std::ceil(g.screenCx * whole / ppu - 0.001));
    g.windowCy = int(std::ceil(g.screenCy * whole / ppu - 0.001));
}

namespace {

// The output's scale decides the buffers' size (Present), and its fraction
// the window's own size.
void SurfaceEnter(void*, wl_surface*, wl_output* output) {
    g.on = output;
    if (g.screenCx > 0 && (g.pendingCx <= 0 || g.pendingCy <= 0)) TakeOwnSize();
}
void SurfaceLeave(void*, wl_surface*, wl_output*) {}
const wl_surface_listener kSurfaceListener = {SurfaceEnter, SurfaceLeave};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t cx, int32_t cy, wl_array*) {
    g.pendingCx = cx;
    g.pendingCy = cy;
}
void ToplevelClose(void*, xdg_toplevel*) {
    CurrentSink().CloseRequested();
    g.input = true;
}
// Those of versions above xdg_wm_base 1 are never sent.
const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};

// The window's size as the compositor configures it; zero leaves it to the
// window (the screen's own).
void Configured(int cx, int cy) {
    if (cx <= 0 || cy <= 0) cx = g.windowCx, cy = g.windowCy;
    if (cx != g.windowCx || cy != g.windowCy || !g.configured) g.redraw = true;
    g.windowCx = cx;
    g.windowCy = cy;
    g.configured = true;
}

void SurfaceConfigure(void*, xdg_surface* xsurface, uint32_t serial) {
    xdg_surface_ack_configure(xsurface, serial);
    Configured(g.pendingCx, g.pendingCy);
}
const xdg_surface_listener kXdgSurfaceListener = {SurfaceConfigure};

void FrameClose() {
    CurrentSink().CloseRequested();
    g.input = true;
}
void FrameCommit() { wl_surface_commit(g.surface); }

// The toplevel of xdg-shell, its frame drawn by the compositor where it
// offers to (xdg-decoration), else by nobody.
void MakeToplevel(const char* title) {
    g.xsurface = xdg_wm_base_get_xdg_surface(g.wm, g.surface);
    xdg_surface_add_listener(g.xsurface, &kXdgSurfaceListener, nullptr);
    g.toplevel = xdg_surface_get_toplevel(g.xsurface);
    xdg_toplevel_add_listener(g.toplevel, &kToplevelListener, nullptr);
    xdg_toplevel_set_title(g.toplevel, title);
    xdg_toplevel_set_app_id(g.toplevel, title);
    if (g.decorations) {
        g.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(g.decorations, g.toplevel);
        zxdg_toplevel_decoration_v1_set_mode(g.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    wl_surface_commit(g.surface);
}

// The compositor closed the connection (or broke it): nothing more is read
// from it or sent to it.
bool Lose() {
    g.lost = true;
    return false;
}

}  // namespace

// Reads and handles what the compositor sent, waiting up to timeoutMs (-1:
// no limit) for something from it or from Wake(); false when the connection
// is gone.
bool Pump(int timeoutMs) {
    // The connection is gone: only wake-ups end the wait (nothing to read,
    // and nothing to spin on).
    const int fds = g.lost ? 1 : 2;
    pollfd wait[2] = {{g.wakeFd, POLLIN, 0}, {g.lost ? -1 : wl_display_get_fd(g.display), POLLIN, 0}};
    if (!g.lost) {
        while (wl_display_prepare_read(g.display) != 0)
            if (wl_display_dispatch_pending(g.display) < 0) return Lose();
        wl_display_flush(g.display);
    }
    const int n = poll(wait, nfds_t(fds), timeoutMs);
    if (n > 0 && (wait[0].revents & POLLIN)) {
        uint64_t count;
        [[maybe_unused]] ssize_t got = read(g.wakeFd, &count, sizeof count);
    }
    if (g.lost) return false;
    if (n > 0 && (wait[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        if (wl_display_read_events(g.display) < 0) return Lose();
    } else {
        wl_display_cancel_read(g.display);
    }
    return wl_display_dispatch_pending(g.display) >= 0 || Lose();
}

// Makes the window's surface a toplevel of g.windowCx x g.windowCy and waits
// until the compositor has configured it; false with a message.
bool MapWindow(std::string* error) {
    g.surface = wl_compositor_create_surface(g.compositor);
    wl_surface_add_listener(g.surface, &kSurfaceListener, nullptr);
    const char* title =
        program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name : "PM screen";
    // The compositor draws the frame where it offers to; elsewhere libdecor
    // draws it, and without libdecor the window has none.
    std::string why;
    if (g.decorations || !OpenClientFrame(g.display, g.surface, title, g.windowCx, g.windowCy,
                                          {Configured, FrameClose, FrameCommit}, &why)) {
        if (!g.decorations)
            dos::ReportOnce("pm: the Wayland window has no frame (the compositor draws none, and " + why + ")");
        MakeToplevel(title);
    }
    while (!g.configured)
        if (wl_display_roundtrip(g.display) < 0) {
            *error = "the Wayland compositor closed the connection before showing the window";
            Close();
            return false;
        }
    return true;
}

namespace {

constexpr auto kProbeWait = std::chrono::seconds(2);

}  // namespace

// Shows the window as one black pixel until the compositor says which
// output it is on (g.on); false with a message when it does not say so
// within kProbeWait.
bool MapProbe(std::string* error) {
    g.windowCx = g.windowCy = 1;
    if (!MapWindow(error)) return false;
    Buffer& probe = g.buffers[0];
    if (!CreateBuffer(g.shm, probe, 1, 1)) {
        *error = "no memory for the window's first pixel";
        return false;
    }
    *probe.pixels.Row(0) = 0;
    wl_surface_attach(g.surface, probe.buffer, 0, 0);
    wl_surface_damage_buffer(g.surface, 0, 0, 1, 1);
    wl_surface_commit(g.surface);
    const auto deadline = Clock::now() + kProbeWait;
    while (!g.on && Clock::now() < deadline)
        if (wl_display_roundtrip(g.display) < 0) {
            *error = "the Wayland compositor closed the connection before showing the window";
            return false;
        }
    if (!g.on) *error = "the Wayland compositor did not say which output shows the window";
    // A size it gave the pixel (a floating window's least size, say) is not
    // one for the screen: the window asks for the screen's own when it opens.
    g.pendingCx = g.pendingCy = 0;
    return g.on != nullptr;
}

}  // namespace pm::display::wayland
