// The library's start-up: each module's start function, from the bottom of
// the stack up (docs/layers.md, "Start-up"). A module registers there what
// the modules below it are to call back (the resets of a prefix switch, the
// steps of a new prefix, the desktop's and the script's starts) and what it
// asks of the host (fork handlers, signals); nothing else registers anything
// as the library loads.
//
// It runs as the library is loaded, before every other initialiser of the
// library (priority 101, the first one that is not the runtime's own), so
// that whatever runs later, at load or after, finds every module
// registered. The registries it fills are therefore constant-initialised or
// made at their first use.
//
// res, gpi, display, win and help register nothing as they start: the
// window manager gives the display its sink when the first anchor block
// opens the display, and the desktop's picture loader watches replacements
// while it exists.
#include "dos/Start.h"
#include "driver/Start.h"
#include "prf/Start.h"
#include "wp/Start.h"

namespace {

__attribute__((constructor(101))) void StartLibrary() {
    pm::dos::StartModule();
    pm::prf::StartModule();
    pm::wp::StartModule();
    pm::driver::StartModule();
}

}  // namespace
