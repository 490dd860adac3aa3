// Loading sd-bus and opening connections.
#include "HostBus.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <type_traits>

namespace pm::wp::host {

// The first call does the loading while concurrent callers wait in call_once. Later calls get the
// same outcome, so a failed load is not tried again in this process. Callers share the one static
// table and never free it.
const SdBus* LoadSdBus(std::string* error) {
    static std::once_flag once;
    static SdBus sd;
    static bool loaded = false;
    static std::string why;
    std::call_once(once, [] {
        // The handle is not closed, since the pointers in sd lead into the library.
        void* so = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!so) {
            why = std::string("libsystemd cannot be loaded: ") + ::dlerror();
            return;
        }
        bool ok = true;
        // Casts each symbol to its field's own type. Only the first missing name is kept: without
        // wait and send, the reason names sd_bus_wait.
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(so, name));
            if (!fn && ok) {
                why = std::string("libsystemd has no ") + name;
                ok = false;
            }
        };
// PM_SD(start) fills sd.start from "sd_bus_start"; bus_new is written out because the macro would
// look for "sd_bus_bus_new".
#define PM_SD(field) get(sd.field, "sd_bus_" #field)
        get(sd.bus_new, "sd_bus_new");
        PM_SD(set_address);
        PM_SD(set_bus_client);
        PM_SD(start);
        PM_SD(open_system);
        PM_SD(open_user);
        PM_SD(flush_close_unref);
        PM_SD(add_match);
        PM_SD(process);
        PM_SD(wait);
        PM_SD(get_fd);
        PM_SD(get_events);
        PM_SD(get_timeout);
        PM_SD(request_name);
        PM_SD(emit_signal);
        PM_SD(reply_method_return);
        PM_SD(add_filter);
        PM_SD(call_method);
        PM_SD(call_method_async);
        PM_SD(get_property_string);
        PM_SD(path_encode);
        PM_SD(error_free);
        PM_SD(message_unref);
        PM_SD(message_new_signal);
        PM_SD(message_append);
        PM_SD(message_open_container);
        PM_SD(message_close_container);
        PM_SD(send);
        PM_SD(message_get_path);
        PM_SD(message_get_interface);
        PM_SD(message_get_member);
        PM_SD(message_get_type);
        PM_SD(message_get_error);
        PM_SD(message_read);
        PM_SD(message_enter_container);
        PM_SD(message_exit_container);
        PM_SD(message_skip);
#undef PM_SD
        // One missing function withholds the whole table, so callers need not test single
        // pointers.
        loaded = ok;
    });
    if (!loaded) *error = why;
    return loaded ? &sd : nullptr;
}

// The caller owns the connection returned and releases it with flush_close_unref.
sd_bus* OpenBus(const SdBus& sd, const std::string& address, bool system, std::string* error) {
    sd_bus* bus = nullptr;
    int r;
    if (address.empty()) {
        r = system ? sd.open_system(&bus) : sd.open_user(&bus);
    } else {
        // Address and client mode must be set before start. Each step runs only if the previous
        // one succeeded, so r keeps the first error.
        r = sd.bus_new(&bus);
        if (r >= 0) r = sd.set_address(bus, address.c_str());
        if (r >= 0) r = sd.set_bus_client(bus, 1);
        if (r >= 0) r = sd.start(bus);
    }
    if (r < 0) {
        // Set when bus_new succeeded but a later step failed.
        if (bus) sd.flush_close_unref(bus);
        *error = std::string("cannot reach the ") + (system ? "system" : "session") + " bus" +
                 (address.empty() ? "" : " at " + address) + ": " + std::strerror(-r);
        return nullptr;
    }
    return bus;
}

}  // namespace pm::wp::host
