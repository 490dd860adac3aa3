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
// The buffer last shown is complete. It is drawn into again once the
// compositor gives it back (wl_buffer.release); a compositor that keeps it
// while it shows it gets a second buffer, which lacks what was drawn into
// the first since it was shown itself: those rectangles are copied across
// before it is drawn into. The second buffer is let go once the window has
// been still for a second. Making it again (8 MB of fresh pages at
// 1920 x 1080) would cost the next change several milliseconds, so a small
// change then goes to a patch instead: a sub-surface over the window whose
// small buffer shows what changed since the buffer below was shown. Once
// the window is still again, the patch is merged into a whole buffer (no
// key waits for that) and hidden.
//
// The message loop waits here, in poll() on the compositor's socket and on
// an eventfd that Wake() writes, up to the next timer (or key repeat), at most
// kMaxWaitMs at a time.
#include "WaylandDisplay.h"

#include <errno.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "../Backend.h"
#include "../WindowIdleSource.h"
#include "../WindowPixels.h"
#include "WaylandClient.h"
#include "WaylandBuffer.h"
#include "WaylandCursor.h"
#include "WaylandFrame.h"
#include "WaylandKeyboard.h"
#include "WaylandPatch.h"
#include "display/Display.h"
#include "dos/Busy.h"
#include "dos/HostSettings.h"
#include "gpi/Color.h"
#include "pmgpi.h"
#include "pmwin.h"

namespace pm::display::wayland {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxWaitMs = 1000;
// How often the busy hook looks at the compositor's events.
constexpr auto kBusyInterval = std::chrono::milliseconds(30);
// How long the second buffer outlives the last change shown.
constexpr auto kSpareLifetime = std::chrono::seconds(1);
// More rectangles than this missing from a buffer: it is copied whole.
constexpr size_t kMaxMissing = 16;

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    uint32_t name = 0;
    int scale = 1;
    int modeCx = 0, modeCy = 0;        // its current mode, in pixels
    int logicalCx = 0, logicalCy = 0;  // its size in the desktop's units (xdg-output), 0 if unknown
};

struct Repeat {
    uint32_t code = 0;
    bool active = false;
    Clock::time_point next;
};

struct State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::vector<Output> outputs;

    wl_surface* surface = nullptr;
    xdg_surface* xsurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    wp_viewport* viewport = nullptr;  // only on an output of a fractional scale
    bool configured = false;
    int windowCx = 0, windowCy = 0;    // the window's size in surface units
    int pendingCx = 0, pendingCy = 0;  // as the last toplevel configure asked, 0 for ours
    wl_output* on = nullptr;           // the output the window is on

    Buffer buffers[2];
    WindowPatch patch;         // over the window (see the top of this file)
    bool merging = false;      // the patch goes into a whole buffer now
    int front = -1;            // the buffer last shown
    double pixelsPerUnit = 1;  // the buffers' pixels to a unit of the window's size
    int screenCx = 0, screenCy = 0;
    Placement place;
    bool redraw = false;        // the window's picture must be drawn whole
    bool awaitRelease = false;  // damage waits for a buffer the compositor gives back
    bool lost = false;          // the connection to the compositor is gone
    Clock::time_point lastPresent;

    WaylandKeyboard keys;
    int32_t repeatRate = 25, repeatDelay = 600;  // keys a second, ms before the first
    Repeat repeat;
    double pointerX = 0, pointerY = 0;  // surface units
    bool pointerIn = false;             // the pointer is over the window
    uint32_t pointerSerial = 0;         // of its entering, for its shape
    WaylandCursor cursor;

    int wakeFd = -1;
    std::thread::id thread;
    bool input = false;  // PM got input since the loop last looked
    PresentCounts counts;
    std::vector<RECTL> damage, changed;  // reused by every Present
};

State g;
bool g_loaded = false;
dos::BusyHook g_previousHook = nullptr;
Clock::time_point g_lastBusyLook;

// The output the window is on: the one the compositor said, else the first.
const Output* WindowOutput() {
    for (const Output& o : g.outputs)
        if (o.output && o.output == g.on) return &o;
    for (const Output& o : g.outputs)
        if (o.output) return &o;
    return nullptr;
}

// How many of the output's pixels a unit of the window's size is: its whole
// scale (wl_output.scale, which a fractional one is rounded up to), or, where
// the compositor scales it by a fraction (its mode over its xdg-output size)
// and the window can size its buffers apart from itself (wp_viewporter),
// that fraction.
double PixelsPerUnit() {
    const Output* o = WindowOutput();
    if (!o) return 1;
    if (g.viewporter && o->logicalCx > 0 && o->logicalCy > 0 && o->modeCx > 0 && o->modeCy > 0) {
        // A turned output swaps its mode's sides.
        const double f = double(std::max(o->modeCx, o->modeCy)) / std::max(o->logicalCx, o->logicalCy);
        if (std::abs(f - std::round(f)) > 0.01) return f;
    }
    return o->scale;
}

void Post(const InputEvent& in) {
    CurrentSink().Input(in);
    g.input = true;
}

// --- the compositor's objects -------------------------------------------

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {
}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t cx, int32_t cy, int32_t) {
    auto* o = static_cast<Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) o->modeCx = cx, o->modeCy = cy;
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void* data, wl_output*, int32_t scale) {
    // A window on it gets buffers of the new size at the next Present.
    static_cast<Output*>(data)->scale = std::clamp(scale, 1, 8);
}
void OutputName(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                            OutputScale,    OutputName, OutputName};

void XdgOutputPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
void XdgOutputSize(void* data, zxdg_output_v1*, int32_t cx, int32_t cy) {
    auto* o = static_cast<Output*>(data);
    o->logicalCx = cx, o->logicalCy = cy;
}
void XdgOutputDone(void*, zxdg_output_v1*) {}
void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgOutputPosition, XdgOutputSize, XdgOutputDone, XdgOutputName,
                                                    XdgOutputName};

void WatchOutput(Output& o) {
    if (g.outputManager && o.output && !o.xdg) {
        o.xdg = zxdg_output_manager_v1_get_xdg_output(g.outputManager, o.output);
        zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, &o);
    }
}

void Ping(void*, xdg_wm_base* wm, uint32_t serial) { xdg_wm_base_pong(wm, serial); }
const xdg_wm_base_listener kWmListener = {Ping};

// --- input ---------------------------------------------------------------

void PointerAt(wl_fixed_t x, wl_fixed_t y) {
    g.pointerX = wl_fixed_to_double(x);
    g.pointerY = wl_fixed_to_double(y);
}

// The pointer's place on the PM screen; the margins count as the nearest edge.
POINTL PointerPel() {
    const int col = g.place.ScreenColumn(int(g.pointerX * g.pixelsPerUnit));
    const int row = g.place.ScreenRow(int(g.pointerY * g.pixelsPerUnit));
    return POINTL{col, g.screenCy - 1 - row};
}

void PointerMoved() {
    InputEvent in;
    in.kind = InputKind::MouseMove;
    in.ptl = PointerPel();
    Post(in);
}

// The program's pointer shape on the pointer over the window.
void ShowCursor() {
    if (!g.pointer || !g.pointerIn) return;
    std::string error;
    if (!g.cursor.Show(g.compositor, g.shm, g.pointer, g.pointerSerial, &error))
        dos::ReportOnce("pm: the Wayland window shows the compositor's pointer, not its own: " + error);
}

// The pointer over the frame's own surfaces (a frame drawn by the client)
// is the frame's: only the window's surface gives PM input.
void PointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    g.pointerIn = surface == g.surface;
    if (!g.pointerIn) return;
    g.pointerSerial = serial;
    ShowCursor();
    PointerAt(x, y);
    PointerMoved();
}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { g.pointerIn = false; }
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (!g.pointerIn) return;
    PointerAt(x, y);
    PointerMoved();
}
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    if (!g.pointerIn) return;
    InputEvent in;
    // PM's button 2 is the right one, button 3 the middle one.
    switch (button) {
    case BTN_LEFT: in.button = 1; break;
    case BTN_RIGHT: in.button = 2; break;
    case BTN_MIDDLE: in.button = 3; break;
    default: return;
    }
    in.kind = state == WL_POINTER_BUTTON_STATE_PRESSED ? InputKind::ButtonDown : InputKind::ButtonUp;
    in.ptl = PointerPel();
    Post(in);
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
// The events of later versions than the seat's 4 are never sent.
const wl_pointer_listener kPointerListener = {PointerEnter, PointerLeave, PointerMotion, PointerButton, PointerAxis,
                                              nullptr,      nullptr,      nullptr,       nullptr,       nullptr};

void KeyboardKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            if (!g.keys.SetKeymap(static_cast<const char*>(text), size))
                std::fprintf(stderr, "pm: the compositor's keymap cannot be read; keys are ignored\n");
            munmap(text, size);
        }
    }
    close(fd);
}
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    g.keys.ReleaseAll();
    g.repeat.active = false;
}
void PressKey(uint32_t code, bool down) {
    std::vector<InputEvent> events;
    g.keys.Key(code, down, &events);
    for (const InputEvent& in : events) Post(in);
    if (g.keys.TakeRefused()) {
        CurrentSink().Refused();
        g.input = true;
    }
}
void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    PressKey(code, down);
    if (down && g.repeatRate > 0 && g.keys.Repeats(code)) {
        g.repeat = Repeat{code, true, Clock::now() + std::chrono::milliseconds(g.repeatDelay)};
    } else if (!down && g.repeat.code == code) {
        g.repeat.active = false;
    }
}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
    g.keys.SetModifiers(depressed, latched, locked, group);
}
void KeyboardRepeat(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    g.repeatRate = std::max(rate, 0);
    g.repeatDelay = std::max(delay, 0);
}
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

// A held key repeats as the compositor says (wl_keyboard.repeat_info); the
// milliseconds until it next does, -1 when no key is held.
int RepeatDue() {
    if (!g.repeat.active) return -1;
    const auto now = Clock::now();
    if (now >= g.repeat.next) {
        PressKey(g.repeat.code, true);
        g.repeat.next = now + std::chrono::milliseconds(1000 / std::max(g.repeatRate, 1));
    }
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(g.repeat.next - now).count()) + 1;
}

void SeatCapabilities(void*, wl_seat* seat, uint32_t caps) {
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !g.pointer) {
        g.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(g.pointer, &kPointerListener, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && g.pointer) {
        wl_pointer_destroy(g.pointer);
        g.pointer = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !g.keyboard) {
        g.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(g.keyboard, &kKeyboardListener, nullptr);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && g.keyboard) {
        wl_keyboard_destroy(g.keyboard);
        g.keyboard = nullptr;
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

// --- the registry ----------------------------------------------------------

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto bind = [&](const wl_interface* iface, uint32_t want) {
        return wl_registry_bind(registry, name, iface, std::min(version, want));
    };
    const std::string is = interface;
    if (is == wl_compositor_interface.name) {
        g.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (is == wl_shm_interface.name) {
        g.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (is == xdg_wm_base_interface.name) {
        g.wm = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(g.wm, &kWmListener, nullptr);
    } else if (is == zxdg_decoration_manager_v1_interface.name) {
        g.decorations = static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (is == wl_subcompositor_interface.name) {
        g.subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    } else if (is == wp_viewporter_interface.name) {
        g.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (is == zxdg_output_manager_v1_interface.name) {
        g.outputManager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
        for (Output& o : g.outputs) WatchOutput(o);
    } else if (is == wl_seat_interface.name && !g.seat) {
        g.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 4));
        wl_seat_add_listener(g.seat, &kSeatListener, nullptr);
    } else if (is == wl_output_interface.name) {
        g.outputs.reserve(16);  // their listeners hold their addresses
        if (g.outputs.size() == g.outputs.capacity()) return;
        Output& o = g.outputs.emplace_back();
        o.name = name;
        o.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(o.output, &kOutputListener, &o);
        WatchOutput(o);
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t name) {
    for (auto it = g.outputs.begin(); it != g.outputs.end(); ++it) {
        if (it->name != name) continue;
        if (g.on == it->output) g.on = nullptr;
        // Its record stays (listeners point at the records); it is no output now.
        if (it->xdg) zxdg_output_v1_destroy(it->xdg);
        wl_output_destroy(it->output);
        *it = Output();
        return;
    }
}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// Connects to the compositor and learns its globals and outputs; false with
// a message.
bool Connect(std::string* error) {
    if (g.display) return true;
    if (!g_loaded) {
        if (!LoadClientLibrary(error) || !WaylandKeyboard::Load(error)) return false;
        g_loaded = true;
    }
    g.display = wl_display_connect(nullptr);
    if (!g.display) {
        *error = std::string("cannot reach the Wayland compositor: ") + std::strerror(errno);
        return false;
    }
    g.registry = wl_display_get_registry(g.display);
    wl_registry_add_listener(g.registry, &kRegistryListener, nullptr);
    // The globals, then what the outputs and the seat say of themselves.
    if (wl_display_roundtrip(g.display) < 0 || wl_display_roundtrip(g.display) < 0) {
        *error = "the Wayland compositor closed the connection";
        return false;
    }
    const char* lacking = !g.compositor ? "wl_compositor" : !g.shm ? "wl_shm" : !g.wm ? "xdg_wm_base" : nullptr;
    if (lacking) {
        *error = std::string("the Wayland compositor lacks ") + lacking;
        return false;
    }
    return true;
}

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

WindowPixels& FrontPixels() { return g.buffers[g.front].pixels; }

// A window left alone keeps one buffer: the other one, which only a
// compositor that holds the buffer shown needs, goes once the window has
// shown nothing new for kSpareLifetime (it is made again, whole, when next
// needed).
void ReleaseSpare() {
    if (g.front < 0 || Clock::now() - g.lastPresent < kSpareLifetime) return;
    if (g.patch.Shown()) {
        // Still again: the patch goes into a whole buffer, and is hidden.
        g.merging = true;
        Present();
        g.merging = false;
        return;
    }
    Buffer& spare = g.buffers[g.front == 0 ? 1 : 0];
    if (spare.buffer && !spare.busy) DestroyBuffer(spare);
    g.patch.DropIdleBuffers();
}

// Shows the changed screen rectangles in the patch over the window; false
// when it cannot (see WindowPatch::Show), at a fractional scale, or without
// sub-surfaces.
bool PresentPatch(const std::vector<RECTL>& changed) {
    if (!g.subcompositor || g.redraw || g.place.Scale() < 1 || g.pixelsPerUnit != std::floor(g.pixelsPerUnit))
        return false;
    const uint64_t pixels = g.patch.Show(
        {g.compositor, g.subcompositor, g.shm, g.surface, FrontPixels(), Screen(), g.place, int(g.pixelsPerUnit)},
        changed);
    if (pixels == 0) return false;
    wl_display_flush(g.display);
    g.lastPresent = Clock::now();
    ++g.counts.updates;
    ++g.counts.patches;
    ++g.counts.rects;
    g.counts.pixels += pixels;
    return true;
}

// Brings buffer b up to the one last shown.
void CatchUp(Buffer& b) {
    if (g.front < 0 || &b == &g.buffers[g.front]) return;
    const WindowPixels& from = FrontPixels();
    auto copy = [&](const WindowRect& r) {
        for (int y = r.y; y < r.y + r.cy; ++y) std::memcpy(b.pixels.Row(y) + r.x, from.Row(y) + r.x, size_t(r.cx) * 4);
    };
    if (b.stale)
        copy(WindowRect{0, 0, from.cx, from.cy});
    else
        for (const WindowRect& r : b.missing) copy(r);
    b.missing.clear();
    b.stale = false;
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

// Shows the window as one black pixel until the compositor says which
// output it is on (g.on); false with a message when it does not say so
// within kProbeWait.
constexpr auto kProbeWait = std::chrono::seconds(2);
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

uint32_t MarginColour() {
    gpi::Pixel pel = 0xFF000000u;
    gpi::ResolveColor(SYSCLR_BACKGROUND, false, gpi::ColorRole::Background, &pel);
    return pel & 0xFFFFFFu;
}

// The size of an output in the desktop's units: what xdg-output says, else
// its mode divided by its scale; false when it has no mode (yet).
bool DesktopSize(const Output& o, int* cx, int* cy) {
    if (!o.output || o.modeCx <= 0 || o.modeCy <= 0) return false;
    *cx = o.logicalCx > 0 ? o.logicalCx : o.modeCx / o.scale;
    *cy = o.logicalCy > 0 ? o.logicalCy : o.modeCy / o.scale;
    return true;
}

}  // namespace

bool HostScreenSize(int* cx, int* cy, std::string* error) {
    if (!Connect(error)) return false;
    int outputs = 0;
    for (const Output& o : g.outputs) outputs += DesktopSize(o, cx, cy);
    if (outputs == 0) {
        *error = "the Wayland compositor has no output";
        return false;
    }
    // With more than one output the window's own decides: the window is
    // shown (one pixel, until the screen's size is known) and the compositor
    // says which output it put it on (wl_surface.enter). A frame drawn by the
    // client is made at its final size only, so there the first output is
    // taken.
    std::string why;
    if (outputs > 1 && g.decorations && !g.surface && MapProbe(&why)) {
        for (const Output& o : g.outputs)
            if (o.output == g.on && DesktopSize(o, cx, cy)) return true;
    }
    if (!why.empty()) dos::ReportOnce("pm: PM_SCREEN=auto takes the first output's size: " + why);
    for (const Output& o : g.outputs)
        if (DesktopSize(o, cx, cy)) return true;
    return false;
}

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

void Present() {
    if (!g.surface || !g.configured || g.lost || std::this_thread::get_id() != g.thread) return;
    const double ppu = PixelsPerUnit();
    const int cx = int(std::lround(g.windowCx * ppu)), cy = int(std::lround(g.windowCy * ppu));
    if (g.front < 0 || g.buffers[g.front].pixels.cx != cx || g.buffers[g.front].pixels.cy != cy) {
        // A new size: new buffers, the screen placed in them anew.
        DestroyBuffer(g.buffers[1]);
        if (!CreateBuffer(g.shm, g.buffers[0], cx, cy)) {
            std::fprintf(stderr, "pm: no memory for the window's pixels (%d x %d)\n", cx, cy);
            return;
        }
        g.front = -1;
        g.place = PlaceScreen(g.screenCx, g.screenCy, cx, cy);
        g.pixelsPerUnit = ppu;
        if (ppu != std::floor(ppu)) {
            // The buffer is the output's pixels; the window's size is said apart.
            if (!g.viewport) g.viewport = wp_viewporter_get_viewport(g.viewporter, g.surface);
            wp_viewport_set_destination(g.viewport, g.windowCx, g.windowCy);
            wl_surface_set_buffer_scale(g.surface, 1);
        } else {
            if (g.viewport) wp_viewport_destroy(g.viewport);
            g.viewport = nullptr;
            wl_surface_set_buffer_scale(g.surface, int(ppu));
        }
        g.redraw = true;
    }
    TakeDamageRects(&g.damage);
    // A patch to merge is drawn into the whole buffer as it shows.
    if (g.merging && g.patch.Shown()) g.damage.push_back(g.patch.ScreenRect());
    if (g.damage.empty() && !g.redraw) return;
    const gpi::Surface& screen = Screen();
    g.changed.clear();
    if (!g.redraw)
        for (const RECTL& r : g.damage) {
            NarrowDamage(screen, g.place, FrontPixels(), r, &g.changed);
            // The buffer below is not what the patch shows: what changes
            // under the patch is taken whole, as it may change back to what
            // the buffer below has.
            if (g.patch.Shown()) {
                const RECTL& p = g.patch.ScreenRect();
                const RECTL under{std::max(r.xLeft, p.xLeft), std::max(r.yBottom, p.yBottom),
                                  std::min(r.xRight, p.xRight), std::min(r.yTop, p.yTop)};
                if (under.xLeft < under.xRight && under.yBottom < under.yTop) g.changed.push_back(under);
            }
        }
    if (!g.redraw && g.changed.empty()) return;
    // The buffer shown, once the compositor has let go of it (it is
    // complete); else the other one, made when first needed.
    Buffer* back = nullptr;
    if (g.front >= 0 && !g.buffers[g.front].busy) {
        back = &g.buffers[g.front];
    } else {
        Buffer& other = g.buffers[g.front == 0 ? 1 : 0];
        // Rather than the other buffer made again on the way to the pels,
        // a small change shows in the patch.
        if (!other.buffer && !g.merging && PresentPatch(g.changed)) return;
        if (!other.busy) {
            if (!other.buffer && !CreateBuffer(g.shm, other, cx, cy)) {
                std::fprintf(stderr, "pm: no memory for the window's pixels (%d x %d)\n", cx, cy);
                return;
            }
            back = &other;
        }
    }
    if (!back) {
        // The compositor still reads both: the change waits for one of them.
        for (const RECTL& r : g.changed) Damage(r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom);
        g.awaitRelease = true;
        return;
    }
    g.awaitRelease = false;
    std::vector<WindowRect> sent;
    if (g.redraw) {
        FillMargins(g.place, back->pixels, MarginColour());
        DrawScreenRect(screen, g.place, back->pixels, RECTL{0, 0, g.screenCx, g.screenCy});
        sent.push_back(WindowRect{0, 0, cx, cy});
        back->missing.clear();
        back->stale = false;
    } else {
        CatchUp(*back);
        for (const RECTL& r : g.changed)
            if (const WindowRect at = DrawScreenRect(screen, g.place, back->pixels, r); at.cx > 0 && at.cy > 0)
                sent.push_back(at);
    }
    // The other buffer lacks what was drawn.
    for (Buffer& b : g.buffers) {
        if (&b == back || !b.buffer) continue;
        b.missing.insert(b.missing.end(), sent.begin(), sent.end());
        if (g.redraw || b.missing.size() > kMaxMissing) b.stale = true;
    }
    g.redraw = false;
    g.patch.Hide();
    wl_surface_attach(g.surface, back->buffer, 0, 0);
    for (const WindowRect& r : sent) wl_surface_damage_buffer(g.surface, r.x, r.y, r.cx, r.cy);
    wl_surface_commit(g.surface);
    wl_display_flush(g.display);
    back->busy = true;
    g.front = int(back - g.buffers);
    g.lastPresent = Clock::now();
    ++g.counts.updates;
    g.counts.rects += sent.size();
    for (const WindowRect& r : sent) g.counts.pixels += uint64_t(r.cx) * uint64_t(r.cy);
}

void RedrawAll() { g.redraw = true; }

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

PresentCounts QueryPresentCounts() { return g.counts; }

Placement QueryPlacement() { return g.place; }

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
