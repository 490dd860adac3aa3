// The Wayland client library as this display reaches it: loaded when the
// display opens (libwayland-client.so.0), never linked. Its functions are
// called through a table filled by dlsym, and the core interfaces through
// copies made from the library's own (wl_interface records say which
// messages an object has; the library matches them by name). The protocol
// headers' inline requests (wl_surface_attach, xdg_toplevel_set_title, ...)
// are the generated ones, pointed at that table by the macros below; include
// this header instead of <wayland-client.h>.
#pragma once

#include <wayland-client-core.h>

#include <string>

// The library's entry points this display uses.
#define PM_WL_FUNCTIONS(X)                                                                                    \
    X(wl_display_connect, wl_display*, (const char*))                                                         \
    X(wl_display_disconnect, void, (wl_display*))                                                             \
    X(wl_display_get_fd, int, (wl_display*))                                                                  \
    X(wl_display_dispatch_pending, int, (wl_display*))                                                        \
    X(wl_display_flush, int, (wl_display*))                                                                   \
    X(wl_display_roundtrip, int, (wl_display*))                                                               \
    X(wl_display_prepare_read, int, (wl_display*))                                                            \
    X(wl_display_read_events, int, (wl_display*))                                                             \
    X(wl_display_cancel_read, void, (wl_display*))                                                            \
    X(wl_display_get_error, int, (wl_display*))                                                               \
    X(wl_proxy_marshal_flags, wl_proxy*, (wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, ...)) \
    X(wl_proxy_add_listener, int, (wl_proxy*, void (**)(void), void*))                                        \
    X(wl_proxy_destroy, void, (wl_proxy*))                                                                    \
    X(wl_proxy_set_user_data, void, (wl_proxy*, void*))                                                       \
    X(wl_proxy_get_user_data, void*, (wl_proxy*))                                                             \
    X(wl_proxy_get_version, uint32_t, (wl_proxy*))

struct pm_wl_api {
#define PM_WL_POINTER(name, ret, args) ret(*name) args = nullptr;
    PM_WL_FUNCTIONS(PM_WL_POINTER)
#undef PM_WL_POINTER
};
extern pm_wl_api pm_wl;

#define wl_display_connect(...) pm_wl.wl_display_connect(__VA_ARGS__)
#define wl_display_disconnect(...) pm_wl.wl_display_disconnect(__VA_ARGS__)
#define wl_display_get_fd(...) pm_wl.wl_display_get_fd(__VA_ARGS__)
#define wl_display_dispatch_pending(...) pm_wl.wl_display_dispatch_pending(__VA_ARGS__)
#define wl_display_flush(...) pm_wl.wl_display_flush(__VA_ARGS__)
#define wl_display_roundtrip(...) pm_wl.wl_display_roundtrip(__VA_ARGS__)
#define wl_display_prepare_read(...) pm_wl.wl_display_prepare_read(__VA_ARGS__)
#define wl_display_read_events(...) pm_wl.wl_display_read_events(__VA_ARGS__)
#define wl_display_cancel_read(...) pm_wl.wl_display_cancel_read(__VA_ARGS__)
#define wl_display_get_error(...) pm_wl.wl_display_get_error(__VA_ARGS__)
#define wl_proxy_marshal_flags(...) pm_wl.wl_proxy_marshal_flags(__VA_ARGS__)
#define wl_proxy_add_listener(...) pm_wl.wl_proxy_add_listener(__VA_ARGS__)
#define wl_proxy_destroy(...) pm_wl.wl_proxy_destroy(__VA_ARGS__)
#define wl_proxy_set_user_data(...) pm_wl.wl_proxy_set_user_data(__VA_ARGS__)
#define wl_proxy_get_user_data(...) pm_wl.wl_proxy_get_user_data(__VA_ARGS__)
#define wl_proxy_get_version(...) pm_wl.wl_proxy_get_version(__VA_ARGS__)

// The core interfaces, as copies (WaylandInterfaces.c); the generated
// protocol code is compiled with the same names (Wayland.cmake).
#define wl_registry_interface pm_wl_registry_interface
#define wl_callback_interface pm_wl_callback_interface
#define wl_compositor_interface pm_wl_compositor_interface
#define wl_shm_pool_interface pm_wl_shm_pool_interface
#define wl_shm_interface pm_wl_shm_interface
#define wl_buffer_interface pm_wl_buffer_interface
#define wl_surface_interface pm_wl_surface_interface
#define wl_seat_interface pm_wl_seat_interface
#define wl_pointer_interface pm_wl_pointer_interface
#define wl_keyboard_interface pm_wl_keyboard_interface
#define wl_touch_interface pm_wl_touch_interface
#define wl_output_interface pm_wl_output_interface
#define wl_region_interface pm_wl_region_interface
#define wl_data_offer_interface pm_wl_data_offer_interface
#define wl_data_source_interface pm_wl_data_source_interface
#define wl_data_device_interface pm_wl_data_device_interface
#define wl_data_device_manager_interface pm_wl_data_device_manager_interface
#define wl_shell_interface pm_wl_shell_interface
#define wl_shell_surface_interface pm_wl_shell_surface_interface
#define wl_subcompositor_interface pm_wl_subcompositor_interface
#define wl_subsurface_interface pm_wl_subsurface_interface

#include <wayland-client-protocol.h>

#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

extern "C" {
// Copies the library's core interfaces into this display's; false when one
// of them is missing.
bool pm_wl_copy_interfaces(void* (*lookup)(const char* name));
}

namespace pm::display::wayland {

// Loads libwayland-client.so.0 and fills the table; false with a message.
bool LoadClientLibrary(std::string* error);

}  // namespace pm::display::wayland
