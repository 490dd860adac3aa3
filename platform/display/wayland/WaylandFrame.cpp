/*
 * Lends the window a title bar and borders through libdecor, with one context and one frame held
 * in globals. OpenClientFrame loads the library, stores the window's callbacks and size, then
 * decorates the surface and maps the frame. From then on libdecor calls the static functions here,
 * which settle the size and pass each event to the window's callbacks. CloseClientFrame releases
 * both objects but leaves the library loaded for a later open.
 */
#include "WaylandFrame.h"

#include <cstdio>

#include "../HostLibrary.h"
#include "gpi/Font.h"

// libdecor's interface records (libdecor.h), whose functions are looked up
// when a frame is first made.
extern "C" {
struct libdecor;
struct libdecor_frame;
struct libdecor_configuration;
struct libdecor_state;
// libdecor reads these two records by position, so the members' order and the ten reserved slots
// must stay as they are.
struct libdecor_interface {
    void (*error)(libdecor* context, int error, const char* message);
    void (*reserved[10])(void);
};
struct libdecor_frame_interface {
    void (*configure)(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
    void (*close)(libdecor_frame* frame, void* data);
    void (*commit)(libdecor_frame* frame, void* data);
    void (*dismiss_popup)(libdecor_frame* frame, const char* seat, void* data);
    void (*reserved[10])(void);
};
}

namespace pm::display::wayland {
namespace {

// Each row is expanded twice, into a typed pointer in Api and into a lookup entry in Load. The
// name is also the symbol text looked up, so it must match the library's spelling.
#define PM_DECOR_FUNCTIONS(X)                                                                         \
    X(libdecor_new, libdecor*, (wl_display*, libdecor_interface*))                                    \
    X(libdecor_unref, void, (libdecor*))                                                              \
    X(libdecor_decorate, libdecor_frame*, (libdecor*, wl_surface*, libdecor_frame_interface*, void*)) \
    X(libdecor_frame_unref, void, (libdecor_frame*))                                                  \
    X(libdecor_frame_set_title, void, (libdecor_frame*, const char*))                                 \
    X(libdecor_frame_set_app_id, void, (libdecor_frame*, const char*))                                \
    X(libdecor_frame_map, void, (libdecor_frame*))                                                    \
    X(libdecor_frame_commit, void, (libdecor_frame*, libdecor_state*, libdecor_configuration*))       \
    X(libdecor_state_new, libdecor_state*, (int, int))                                                \
    X(libdecor_state_free, void, (libdecor_state*))                                                   \
    X(libdecor_configuration_get_content_size, bool, (libdecor_configuration*, libdecor_frame*, int*, int*))

struct Api {
#define PM_DECOR_POINTER(name, ret, args) ret(*name) args = nullptr;
    PM_DECOR_FUNCTIONS(PM_DECOR_POINTER)
#undef PM_DECOR_POINTER
};

Api g_decor;
void* g_lib = nullptr;
libdecor* g_context = nullptr;
libdecor_frame* g_frame = nullptr;
FrameEvents g_events{};
int g_cx = 0, g_cy = 0;  // the content size last committed

bool Load(std::string* error) {
    if (g_lib) return true;
#define PM_DECOR_ENTRY(name, ret, args) {#name, reinterpret_cast<void**>(&g_decor.name)},
    return OpenHostLibrary("libdecor-0.so.0", "libdecor-0-0", {PM_DECOR_FUNCTIONS(PM_DECOR_ENTRY)}, &g_lib, error);
#undef PM_DECOR_ENTRY
}

void Error(libdecor*, int, const char* message) { std::fprintf(stderr, "pm: the window's frame: %s\n", message); }

// Opened at 640 x 480, a configure without a size commits 640 x 480; one of 800 x 600 commits
// that, and it becomes the size kept next time.
void Configure(libdecor_frame* frame, libdecor_configuration* configuration, void*) {
    int cx = 0, cy = 0;
    // Without a size from the compositor the window keeps its own.
    if (!g_decor.libdecor_configuration_get_content_size(configuration, frame, &cx, &cy) || cx <= 0 || cy <= 0)
        cx = g_cx, cy = g_cy;
    libdecor_state* state = g_decor.libdecor_state_new(cx, cy);
    g_decor.libdecor_frame_commit(frame, state, configuration);
    g_decor.libdecor_state_free(state);
    g_cx = cx, g_cy = cy;
    g_events.configure(cx, cy);
}
void Close(libdecor_frame*, void*) { g_events.close(); }
void Commit(libdecor_frame*, void*) { g_events.commit(); }
void DismissPopup(libdecor_frame*, const char*, void*) {}

// libdecor keeps pointers to these records, so they have to outlive the context and the frame.
libdecor_interface g_contextInterface = {Error, {}};
libdecor_frame_interface g_frameInterface = {Configure, Close, Commit, DismissPopup, {}};

}  // namespace

// Expects no frame to be open, since the handles are overwritten. True means the frame is mapped,
// not yet configured: the size arrives later through Configure.
bool OpenClientFrame(wl_display* display, wl_surface* surface, const char* title, int cx, int cy,
                     const FrameEvents& events, std::string* error) {
    if (!Load(error)) return false;
    // Its plugin draws the title with fontconfig's fonts.
    gpi::ShareFontconfig();
    g_context = g_decor.libdecor_new(display, &g_contextInterface);
    if (!g_context) {
        *error = "libdecor cannot start";
        return false;
    }
    // Set before the surface is decorated, because the callbacks use them: the events are called
    // without a null check, and the size is Configure's fallback.
    g_events = events;
    g_cx = cx, g_cy = cy;
    g_frame = g_decor.libdecor_decorate(g_context, surface, &g_frameInterface, nullptr);
    if (!g_frame) {
        *error = "libdecor cannot decorate the window";
        // Only the context exists here, and this releases it.
        CloseClientFrame();
        return false;
    }
    g_decor.libdecor_frame_set_title(g_frame, title);
    g_decor.libdecor_frame_set_app_id(g_frame, title);
    g_decor.libdecor_frame_map(g_frame);
    return true;
}

// The frame goes before the context it was made from. Cleared handles make a second call do
// nothing.
void CloseClientFrame() {
    if (g_frame) g_decor.libdecor_frame_unref(g_frame);
    if (g_context) g_decor.libdecor_unref(g_context);
    g_frame = nullptr;
    g_context = nullptr;
}

bool ClientFrameOpen() { return g_frame != nullptr; }

}  // namespace pm::display::wayland
