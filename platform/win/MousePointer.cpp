// The mouse pointer: where it is (WinQueryPointerPos), and its shape
// (WinQuerySysPointer, WinSetPointer, WinQueryPointer). One pointer for the whole screen, as on PM: a program
// sets the wait pointer before long work on its thread and the arrow after,
// and the default window procedure puts the arrow back whenever the mouse
// moves over a window that sets no pointer of its own.
#include "MousePointer.h"

#include <atomic>
#include <cstdio>

#include "display/Display.h"
#include "gpi/Bitmap.h"
#include "pmwin.h"
#include "Errors.h"

namespace pm::win {
namespace {

// System pointers have handles of their own, outside the table of loaded
// pointers: kSystemPointerBase + SPTR_*.
constexpr HPOINTER kSystemPointerBase = 0x7FFF0000u;
constexpr LONG kLastSystemPointer = SPTR_WAIT;

std::atomic<HPOINTER> g_current{kSystemPointerBase + SPTR_ARROW};
std::atomic<uint64_t> g_pointer{0};  // x in the low half, y in the high half

LONG SystemIndex(HPOINTER hptr) {
    if (hptr > kSystemPointerBase && hptr <= kSystemPointerBase + HPOINTER(kLastSystemPointer))
        return LONG(hptr - kSystemPointerBase);
    return 0;
}

}  // namespace

POINTL PointerPos() {
    const uint64_t v = g_pointer.load();
    return POINTL{LONG(uint32_t(v)), LONG(uint32_t(v >> 32))};
}

void SetPointerPos(POINTL ptl) { g_pointer = uint64_t(uint32_t(ptl.x)) | (uint64_t(uint32_t(ptl.y)) << 32); }
}  // namespace pm::win

using namespace pm::win;

PMAPI HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy) {
    (void)hwndDesktop;
    if (iptr < SPTR_ARROW || iptr > kLastSystemPointer) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    if (fCopy) {
        // A copy would be a loaded pointer with the system pointer's image,
        // and the system pointers have no images here.
        std::fprintf(stderr, "pm: WinQuerySysPointer with fCopy is not implemented\n");
        SetError(PMERR_INVALID_PARAMETER);
        return NULLHANDLE;
    }
    return kSystemPointerBase + HPOINTER(iptr);
}

PMAPI BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew) {
    (void)hwndDesktop;
    const LONG iptr = SystemIndex(hptrNew);
    if (hptrNew != NULLHANDLE && iptr == 0 && !pm::gpi::PointerOf(hptrNew)) {
        SetError(PMERR_INVALID_HPTR);
        return FALSE;
    }
    if (g_current.exchange(hptrNew) != hptrNew)
        pm::display::ShowPointer(hptrNew == NULLHANDLE ? 0 : iptr != 0 ? iptr : -1);
    return TRUE;
}

PMAPI HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop) {
    (void)hwndDesktop;
    return g_current.load();
}

PMAPI BOOL APIENTRY WinQueryPointerPos(HWND, PPOINTL pptl) {
    if (!pptl) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    *pptl = PointerPos();
    return TRUE;
}
