/* The core interfaces of the Wayland protocol this display uses, copied
 * from the client library once it is loaded (WaylandClient.h). Declared
 * const where they are used; written only here, before any use. */
#include <stdbool.h>
#include <string.h>
#include <wayland-util.h>

#define PM_WL_INTERFACES(X) \
    X(registry)             \
    X(callback)             \
    X(compositor)           \
    X(shm_pool)             \
    X(shm)                  \
    X(buffer)               \
    X(surface)              \
    X(seat)                 \
    X(pointer)              \
    X(keyboard)             \
    X(output)               \
    X(region)               \
    X(subcompositor)        \
    X(subsurface)

#define PM_WL_COPY(name) __attribute__((visibility("hidden"))) struct wl_interface pm_wl_##name##_interface;
PM_WL_INTERFACES(PM_WL_COPY)
#undef PM_WL_COPY

__attribute__((visibility("hidden"))) bool pm_wl_copy_interfaces(void* (*lookup)(const char* name)) {
#define PM_WL_FILL(name)                                                          \
    {                                                                             \
        const struct wl_interface* real = lookup("wl_" #name "_interface");       \
        if (!real) return false;                                                  \
        memcpy(&pm_wl_##name##_interface, real, sizeof pm_wl_##name##_interface); \
    }
    PM_WL_INTERFACES(PM_WL_FILL)
#undef PM_WL_FILL
    return true;
}
