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
MRESULT EXPENTRY NotebookWndProc(HWND, ULONG, MPARAM, MPARAM);    // controls/Notebook.cpp
MRESULT EXPENTRY SpinButtonWndProc(HWND, ULONG, MPARAM, MPARAM);  // controls/SpinButton.cpp
MRESULT EXPENTRY MenuWndProc(HWND, ULONG, MPARAM, MPARAM);        // menu/Menu.cpp
// The system menu button and the minimize/maximize buttons of a frame
// (frame/FrameButtons.cpp), a private class of the window manager.
MRESULT EXPENTRY FrameButtonsWndProc(HWND, ULONG, MPARAM, MPARAM);
inline constexpr const char kFrameButtonsClass[] = "PM_FrameButtons";

// The window word in which the platform's controls keep their state: the
// slot after QWL_USER, which stays the program's, as PM leaves it.
constexpr LONG kQwpControlState = 4;

struct SystemClass {
    PSZ pszClass;  // a WC_* value
    PFNWP pfn;
    ULONG flStyle;
    ULONG cbWindowData;  // bytes of window words; each 4 bytes is one pointer-sized slot
};

// The table of system classes, closed by a zero row (ClassTable.cpp).
extern const SystemClass aSystemClasses[];

}  // namespace pm::win
