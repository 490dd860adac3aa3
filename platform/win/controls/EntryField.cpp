// Placeholder until the control is written: any use fails loudly with its name.
#include <cstdio>
#include <cstdlib>

#include "win/SystemClasses.h"

namespace pm::win {

MRESULT EXPENTRY EntryFieldWndProc(HWND, ULONG, MPARAM, MPARAM) {
    std::fprintf(stderr, "pm: EntryFieldWndProc is not implemented\n");
    std::abort();
}

}  // namespace pm::win
