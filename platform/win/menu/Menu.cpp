// Placeholder until the control is written: any use fails loudly with its name.
#include <cstdio>
#include <cstdlib>

#include "win/SystemClasses.h"

namespace pm::win {

MRESULT EXPENTRY MenuWndProc(HWND, ULONG, MPARAM, MPARAM) {
    std::fprintf(stderr, "pm: MenuWndProc is not implemented\n");
    std::abort();
}

}  // namespace pm::win
