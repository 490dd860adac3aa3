// The dialog manager's record of each dialog window: the frame procedure
// that WinDefDlgProc passes messages on to, the control that gets the focus
// first, and the state of its modal loop.
#pragma once

#include <memory>

#include "pmwin.h"

namespace pm::win {

struct DialogState {
    PFNWP pfnFrame = nullptr;     // the frame's own procedure (under the dialog procedure)
    HWND hwndFocus = NULLHANDLE;  // the control to focus when the dialog is shown
    bool dismissed = false;
    ULONG result = 0;
    int modalDepth = 0;  // > 0 while WinProcessDlg runs for it
};

// The record of a dialog window, or nullptr for any other window.
std::shared_ptr<DialogState> FindDialog(HWND hwnd);
void AddDialog(HWND hwnd, std::shared_ptr<DialogState> state);
void ForgetDialog(HWND hwnd);

// The top-level window that holds hwnd (its ancestor just below the desktop).
HWND TopLevelFrame(HWND hwnd);

// Runs a modal loop for a dialog until it is dismissed or destroyed; the
// owner's top-level frame is disabled meanwhile. Shared by dialogs and
// message boxes.
ULONG RunModal(HWND hwndDlg);

}  // namespace pm::win
