// The platform's own window classes. Each control is a window procedure in a
// file of its own; the window manager registers them on every anchor block.
#pragma once

#include "pmwin.h"

namespace pm::win {

MRESULT EXPENTRY FrameWndProc(HWND, ULONG, MPARAM, MPARAM);       // frame/FrameWindow.cpp
MRESULT EXPENTRY TitleBarWndProc(HWND, ULONG, MPARAM, MPARAM);    // frame/TitleBar.cpp
MRESULT EXPENTRY StaticWndProc(HWND, ULONG, MPARAM, MPARAM);      // controls/Static.cpp
MRESULT EXPENTRY EntryFieldWndProc(HWND, ULONG, MPARAM, MPARAM);  // controls/EntryField.cpp
MRESULT EXPENTRY ListBoxWndProc(HWND, ULONG, MPARAM, MPARAM);     // controls/ListBox.cpp
MRESULT EXPENTRY ButtonWndProc(HWND, ULONG, MPARAM, MPARAM);      // controls/Button.cpp
MRESULT EXPENTRY MenuWndProc(HWND, ULONG, MPARAM, MPARAM);        // menu/Menu.cpp

struct SystemClass {
    PSZ pszClass;  // a WC_* value
    PFNWP pfn;
    ULONG flStyle;
    ULONG cbWindowData;  // number of bytes of window words (pointer-sized slots)
};

// The table of system classes, closed by a zero row (ClassTable.cpp).
extern const SystemClass aSystemClasses[];

}  // namespace pm::win
