/*
 * Shows a system pointer over the Wayland window with an image from the user's cursor theme. Show
 * loads the cursor library and then the theme when first needed, picks the image for shape_, and
 * commits it to a surface that later calls reuse. Close gives back the surface and the theme but
 * leaves the library loaded, so a later Show can start again.
 */
#include "WaylandCursor.h"

#include <dlfcn.h>

#include <cstdlib>

#include "WaylandClient.h"
#include "pmwin.h"

// The cursor library's records (wayland-cursor.h), whose functions are
// looked up when the first pointer shape is shown.
struct wl_cursor_image {
    // Field order and types have to match the library's own records, because its pointers are read
    // through these.
    uint32_t width, height, hotspot_x, hotspot_y, delay;
};
struct wl_cursor {
    unsigned int image_count;
    wl_cursor_image** images;
    char* name;
};

namespace pm::display::wayland {
namespace {

struct Api {
    void* (*load)(const char*, int, wl_shm*) = nullptr;
    void (*destroy)(void*) = nullptr;
    wl_cursor* (*get)(void*, const char*) = nullptr;
    wl_buffer* (*buffer)(wl_cursor_image*) = nullptr;
};

const Api* Cursors(std::string* error) {
    static Api api;
    // Runs once per process: a failed load is remembered and not tried again, while every call
    // still reports the error.
    static const bool loaded = [] {
        void* lib = dlopen("libwayland-cursor.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        api.load = reinterpret_cast<decltype(api.load)>(dlsym(lib, "wl_cursor_theme_load"));
        api.destroy = reinterpret_cast<decltype(api.destroy)>(dlsym(lib, "wl_cursor_theme_destroy"));
        api.get = reinterpret_cast<decltype(api.get)>(dlsym(lib, "wl_cursor_theme_get_cursor"));
        api.buffer = reinterpret_cast<decltype(api.buffer)>(dlsym(lib, "wl_cursor_image_get_buffer"));
        return api.load && api.destroy && api.get && api.buffer;
    }();
    if (!loaded) *error = "cannot load the cursor library (install libwayland-cursor0)";
    return loaded ? &api : nullptr;
}

// The theme's name of a system pointer (the names of X cursor themes, which
// libwayland-cursor's own fallback set has too).
const char* CursorName(LONG iptr) {
    switch (iptr) {
    case SPTR_TEXT: return "xterm";
    case SPTR_WAIT: return "watch";
    // Also covers the arrow and a program's own pointer (-1).
    default: return "left_ptr";
    }
}

}  // namespace

bool WaylandCursor::Show(wl_compositor* compositor, wl_shm* shm, wl_pointer* pointer, uint32_t serial,
                         std::string* error) {
    if (shape_ == 0) {
        // A null surface hides the pointer, with no need of the library or a theme.
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        return true;
    }
    const Api* api = Cursors(error);
    if (!api) return false;
    if (!theme_) {
        const char* name = std::getenv("XCURSOR_THEME");
        const char* size = std::getenv("XCURSOR_SIZE");
        // atoi gives 0 for text that is no number, so such a size falls back to 24 too.
        const int pixels = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
        // A null name asks the library for its default theme.
        theme_ = api->load(name && *name ? name : nullptr, pixels, shm);
        if (!theme_) {
            *error = "no cursor theme could be loaded";
            return false;
        }
    }
    wl_cursor* cursor = api->get(theme_, CursorName(shape_));
    if (!cursor || cursor->image_count == 0) cursor = api->get(theme_, "left_ptr");
    if (!cursor || cursor->image_count == 0) {
        *error = std::string("the cursor theme has no ") + CursorName(shape_);
        return false;
    }
    // Only the first image is used, so an animated pointer stands still.
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the theme and must not be destroyed here.
    wl_buffer* buffer = api->buffer(image);
    if (!buffer) {
        *error = "the cursor's image has no buffer";
        return false;
    }
    if (!surface_) surface_ = wl_compositor_create_surface(compositor);
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage(surface_, 0, 0, int32_t(image->width), int32_t(image->height));
    wl_surface_commit(surface_);
    wl_pointer_set_cursor(pointer, serial, surface_, int32_t(image->hotspot_x), int32_t(image->hotspot_y));
    return true;
}

void WaylandCursor::Close() {
    // The surface goes before the theme, whose buffer it may still have attached.
    if (surface_) wl_surface_destroy(surface_);
    surface_ = nullptr;
    std::string ignored;
    // A theme exists only if the library loaded, so no error is expected here.
    if (theme_)
        if (const Api* api = Cursors(&ignored)) api->destroy(theme_);
    theme_ = nullptr;
}

}  // namespace pm::display::wayland
