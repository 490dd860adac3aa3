// Placeholder until the control is written: any use fails loudly with its name.
#include <cstdio>
#include <cstdlib>

#include "win/SystemClasses.h"

namespace pm::win {

MRESULT EXPENTRY StaticWndProc(HWND, ULONG, MPARAM, MPARAM) {
    std::fprintf(stderr, "pm: StaticWndProc is not implemented\n");
    std::abort();
}

}  // namespace pm::win
