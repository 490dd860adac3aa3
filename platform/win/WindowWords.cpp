// Window words: the pointer-sized slots of a class's window data, read and
// written by index, and the window procedure through QWP_PFNWP.
#include <cstdint>

#include "Classes.h"
#include "Errors.h"
#include "Handles.h"
#include "Queue.h"
#include "Window.h"
#include "win/PrivateMessages.h"

namespace pm::win {
namespace {

// Window words: each 4 bytes of a class's window data is one pointer-sized
// slot, so QWL_USER (offset 0) holds a whole pointer and offset 4 is the next slot.
uintptr_t* WordSlot(Window* w, LONG index, size_t width) {
    // The range is counted in bytes of class data, four to a slot, whatever a slot takes in
    // memory. With two slots (8 bytes), index 4 of width 4 passes, index 6 of width 4 fails and
    // index 6 of width 2 passes. The sign is tested first because a negative index would turn huge
    // in the cast.
    if (index < 0 || size_t(index) + width > w->words.size() * 4) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return nullptr;
    }
    // The division rounds down, so indexes 4 to 7 all reach slot 1; only the UShort calls use the
    // remainder.
    return &w->words[size_t(index) / 4];
}

}  // namespace
}  // namespace pm::win

using namespace pm::win;

PMAPI BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (index == QWP_PFNWP) {
        // A null procedure is refused without setting an error, and the old one stays in place.
        if (!p) return FALSE;
        w->pfn = reinterpret_cast<PFNWP>(p);
        return TRUE;
    }
    uintptr_t* slot = WordSlot(w, index, 4);
    if (!slot) return FALSE;
    *slot = reinterpret_cast<uintptr_t>(p);
    return TRUE;
}

PMAPI PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
    Window* w = Check(hwnd);
    if (!w) return nullptr;
    if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->pfn);
    uintptr_t* slot = WordSlot(w, index, 4);
    return slot ? reinterpret_cast<PVOID>(*slot) : nullptr;
}

PMAPI BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (index == QWL_STYLE) {
        // Only the record changes: no message is sent and nothing is redrawn here.
        w->style = ul;
        return TRUE;
    }
    // For a window that is not a frame, this index goes on to the checks below like any other.
    if (index == QWL_HWNDFOCUSSAVE && IsFrame(w)) {
        w->hwndLastFocus = HWND(ul);
        return TRUE;
    }
    if (index == kQwlHelpInstance) {
        w->hwndHelp = HWND(ul);
        return TRUE;
    }
    if (index < 0) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    // The store replaces the whole slot, so nothing remains of a pointer kept there before.
    uintptr_t* slot = WordSlot(w, index, 4);
    if (!slot) return FALSE;
    *slot = ul;
    return TRUE;
}

PMAPI ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* w = Check(hwnd);
    if (!w) return 0;
    switch (index) {
    case QWL_STYLE: return w->style;
    case QWL_HMQ: return w->queue ? w->queue->hmq : NULLHANDLE;
    case QWS_ID: return w->id;
    case QWL_HWNDFOCUSSAVE:
        // The saved window may be gone by now, so the handle is looked up again and a dead one
        // reads as 0.
        if (IsFrame(w)) return Find(w->hwndLastFocus) ? w->hwndLastFocus : NULLHANDLE;
        break;
    case kQwlHelpInstance: return Find(w->hwndHelp) ? w->hwndHelp : NULLHANDLE;
    default: break;
    }
    if (index < 0) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    uintptr_t* slot = WordSlot(w, index, 4);
    return slot ? ULONG(*slot) : 0;
}

PMAPI BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    if (index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    if (index < 0) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    uintptr_t* slot = WordSlot(w, index, 2);
    if (!slot) return FALSE;
    // Index 6 lies in slot 1 with remainder 2, so the shift is 16: bits 16 to 31 are replaced and
    // the rest of the slot is kept.
    const unsigned shift = (unsigned(index) % 4) * 8;
    *slot = (*slot & ~(uintptr_t(0xFFFF) << shift)) | (uintptr_t(us) << shift);
    return TRUE;
}

PMAPI USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = Check(hwnd);
    if (!w) return 0;
    if (index == QWS_ID) return w->id;
    if (index < 0) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    uintptr_t* slot = WordSlot(w, index, 2);
    return slot ? USHORT(*slot >> ((unsigned(index) % 4) * 8)) : 0;
}

PMAPI BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    Window* w = Check(hwnd);
    if (!w) return FALSE;
    // A failed read gives 0, but the write then refuses the same index, so the caller still gets
    // FALSE. With old 0x0F, data 0x30 and mask 0x33, the new value is 0x0C | 0x30 = 0x3C.
    const ULONG old = WinQueryWindowULong(hwnd, index);
    return WinSetWindowULong(hwnd, index, (old & ~flMask) | (flData & flMask));
}
