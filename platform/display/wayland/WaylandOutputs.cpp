// The compositor's globals and its outputs: what the registry offers is
// bound, each output's mode, scale and size in the desktop's units are
// followed, and the size PM_SCREEN=auto takes is found among them.
#include <errno.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "WaylandState.h"
#include "dos/HostSettings.h"

namespace pm::display::wayland {
namespace {

bool g_loaded = false;

}  // namespace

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

namespace {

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

// The size of an output in the desktop's units: what xdg-output says, else
// its mode divided by its scale; false when it has no mode (yet).
bool DesktopSize(const Output& o, int* cx, int* cy) {
    if (!o.output || o.modeCx <= 0 || o.modeCy <= 0) return false;
    *cx = o.logicalCx > 0 ? o.logicalCx : o.modeCx / o.scale;
    *cy = o.logicalCy > 0 ? o.logicalCy : o.modeCy / o.scale;
    return true;
}

}  // namespace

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

}  // namespace pm::display::wayland
