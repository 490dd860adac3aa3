/*
 * Loads the Wayland library at run time and fills pm_wl, the table the wl_ macros call through, so
 * no such call may come before LoadClientLibrary has returned true.
 */
#include "WaylandClient.h"

#include <dlfcn.h>

__attribute__((visibility("hidden"))) pm_wl_api pm_wl;

namespace pm::display::wayland {
namespace {

void* g_lib = nullptr;

void* Lookup(const char* name) { return dlsym(g_lib, name); }

}  // namespace

bool LoadClientLibrary(std::string* error) {
    if (g_lib) return true;
    g_lib = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!g_lib) {
        *error = std::string("cannot load the Wayland client library (install libwayland-client0): ") + dlerror();
        return false;
    }
    bool ok = pm_wl_copy_interfaces(Lookup);
    const char* missing = ok ? nullptr : "one of the core interfaces";
// After the first failure ok skips the remaining lookups, so missing keeps the first name.
#define PM_WL_LOOKUP(name, ret, args)                                    \
    if (ok) {                                                            \
        pm_wl.name = reinterpret_cast<ret(*) args>(dlsym(g_lib, #name)); \
        if (!pm_wl.name) ok = false, missing = #name;                    \
    }
    PM_WL_FUNCTIONS(PM_WL_LOOKUP)
#undef PM_WL_LOOKUP
    if (!ok) {
        *error = std::string("the Wayland client library lacks ") + missing;
        dlclose(g_lib);
        // A null g_lib makes a later call load again instead of reporting success.
        g_lib = nullptr;
    }
    return ok;
}

}  // namespace pm::display::wayland
