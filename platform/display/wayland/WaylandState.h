// What the Wayland window's files share: the compositor's objects, the
// window and its buffers, the seat's input, in one record (g), and the calls
// each file makes to another. WaylandDisplay.cpp opens, serves and closes
// the window; WaylandOutputs.cpp binds the compositor's globals and learns
// its outputs; WaylandSeat.cpp turns the pointer and the keyboard into PM
// input; WaylandToplevel.cpp makes the toplevel and reads the compositor's
// events; WaylandPresent.cpp draws what changed and hands it over.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../Placement.h"
#include "WaylandBuffer.h"
#include "WaylandClient.h"
#include "WaylandCursor.h"
#include "WaylandDisplay.h"
#include "WaylandKeyboard.h"
#include "WaylandPatch.h"

namespace pm::display::wayland {

using Clock = std::chrono::steady_clock;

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
    WindowPatch patch;         // over the window (see WaylandPresent.cpp)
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

extern State g;

// WaylandOutputs.cpp
bool Connect(std::string* error);
const Output* WindowOutput();
double PixelsPerUnit();

// WaylandSeat.cpp
extern const wl_seat_listener kSeatListener;
void ShowCursor();
int RepeatDue();

// WaylandToplevel.cpp
void TakeOwnSize();
bool MapWindow(std::string* error);
bool MapProbe(std::string* error);
bool Pump(int timeoutMs);

// WaylandPresent.cpp
void ReleaseSpare();

}  // namespace pm::display::wayland
