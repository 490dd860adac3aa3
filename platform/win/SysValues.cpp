// System values: the screen from the display, the rest PM's defaults for a
// 1024 x 768 screen.
#include "display/Display.h"
#include "Errors.h"

namespace pm::win {
namespace {

struct SysValue {
    LONG index;
    LONG value;
};

const SysValue kSysValues[] = {
    {SV_SWAPBUTTON, FALSE},
    {SV_DBLCLKTIME, 500},
    {SV_CXDBLCLK, 4},
    {SV_CYDBLCLK, 4},
    {SV_CXSIZEBORDER, 4},
    {SV_CYSIZEBORDER, 5},
    {SV_ALARM, TRUE},
    {SV_CURSORRATE, 250},
    {SV_CXVSCROLL, 20},
    {SV_CYHSCROLL, 20},
    {SV_CXBORDER, 1},
    {SV_CYBORDER, 1},
    {SV_CXDLGFRAME, 4},
    {SV_CYDLGFRAME, 4},
    {SV_CYTITLEBAR, 18},  // a sunken edge around 16 rows, the height of a line of the system font
    {SV_CXMINMAXBUTTON, 18},
    {SV_CYMINMAXBUTTON, 18},
    {SV_CYMENU, 18},  // 17 rows of items over the line that parts the bar from the client
    {SV_CXICON, 40},
    {SV_CYICON, 40},
    {SV_CXPOINTER, 40},
    {SV_CYPOINTER, 40},
    {-1, 0},
};

}  // namespace
}  // namespace pm::win

using namespace pm::win;

// Screen sizes are asked of the display at each call and are 0, with no error set, while it is not
// open.
PMAPI LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
    const bool open = pm::display::IsOpen();
    switch (iSysValue) {
    case SV_CXSCREEN:
    case SV_CXFULLSCREEN: return open ? pm::display::ScreenWidth() : 0;
    case SV_CYSCREEN: return open ? pm::display::ScreenHeight() : 0;
    // The screen less one title bar, whose height the nested call finds in the table: 768 gives
    // 768 - 22 = 746.
    case SV_CYFULLSCREEN: return open ? pm::display::ScreenHeight() - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0;
    default: break;
    }
    for (const SysValue* v = kSysValues; v->index >= 0; ++v)
        if (v->index == iSysValue) return v->value;
    // 0 is also a valid value, as for SV_SWAPBUTTON, so the error is what marks an unknown index.
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
}
