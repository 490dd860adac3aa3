/*
 * Loads a shared library at run time and fills the caller's function pointers from it, setting
 * *handle only when every lookup has succeeded.
 */
#include "HostLibrary.h"

#include <dlfcn.h>

namespace pm::display {

bool OpenHostLibrary(const char* soname, const char* package, std::initializer_list<HostEntry> entries, void** handle,
                     std::string* error) {
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        *error = std::string("cannot load ") + soname + " (install " + package + "): " + dlerror();
        return false;
    }
    for (const HostEntry& e : entries) {
        *e.slot = dlsym(lib, e.name);
        if (!*e.slot) {
            *error = std::string(soname) + " lacks " + e.name;
            // Slots filled before this one keep addresses into the closed library, so callers must
            // go by the result.
            dlclose(lib);
            return false;
        }
    }
    *handle = lib;
    return true;
}

}  // namespace pm::display
