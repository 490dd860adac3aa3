// How windows reach their help: the help instance a window is associated
// with is a window word of it (kQwlHelpInstance, set by
// WinAssociateHelpInstance), and requests for help travel as messages to the
// instance's window, which the help module answers.
#include "HelpLink.h"

#include "../WindowQueries.h"
#include "win/PrivateMessages.h"
#include "win/WindowTree.h"

namespace pm::win {
namespace {

// The next window up: the parent, or for a top-level window its owner.
HWND Up(HWND hwnd) {
    const HWND hwndParent = WinQueryWindow(hwnd, QW_PARENT);
    if (hwndParent != NULLHANDLE && !IsRootWindow(hwndParent)) return hwndParent;
    return WinQueryWindow(hwnd, QW_OWNER);
}

// The instance created last and still alive: instances are object windows,
// each new one put beneath the others.
HWND NewestInstance() { return NewestObjectChild(kHelpInstanceClass); }

}  // namespace

HWND FrameHelpInstance(HWND hwndFrame) { return HWND(WinQueryWindowULong(hwndFrame, kQwlHelpInstance)); }

bool SendFrameHelp(HWND hwndFrame, HWND hwndFocus) {
    const HWND hwndHelp = WinQueryHelpInstance(hwndFrame);
    return hwndHelp != NULLHANDLE &&
           WinSendMsg(hwndHelp, kMsgHelpForFrame, MPFROMHWND(hwndFrame), MPFROMHWND(hwndFocus)) != MRFROMLONG(FALSE);
}

bool SendMenuItemHelp(HWND hwndOwner, USHORT idItem) {
    const HWND hwndHelp = WinQueryHelpInstance(hwndOwner);
    return hwndHelp != NULLHANDLE &&
           WinSendMsg(hwndHelp, kMsgHelpForMenuItem, MPFROMHWND(hwndOwner), MPFROMSHORT(idItem)) != MRFROMLONG(FALSE);
}

void SendMessageBoxHelp(HWND hwndOwner, ULONG idWindow) {
    HWND hwndHelp = WinIsWindow(NULLHANDLE, hwndOwner) ? WinQueryHelpInstance(hwndOwner) : NULLHANDLE;
    if (hwndHelp == NULLHANDLE) hwndHelp = WinQueryHelpInstance(WinQueryActiveWindow(HWND_DESKTOP));
    // A box owned by the desktop: the instance of the program, which on this
    // platform is the one most recently created and still alive.
    if (hwndHelp == NULLHANDLE) hwndHelp = NewestInstance();
    if (hwndHelp != NULLHANDLE)
        WinSendMsg(hwndHelp, kMsgHelpForMessageBox, MPFROMHWND(hwndOwner), MPFROMLONG(idWindow));
}

}  // namespace pm::win

using namespace pm::win;

PMAPI HWND APIENTRY WinQueryHelpInstance(HWND hwndApp) {
    // Bounded, so that an owner cycle cannot hang the walk.
    HWND hwnd = hwndApp;
    for (int depth = 0; depth < 64 && hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, hwnd) && !IsRootWindow(hwnd);
         ++depth) {
        const HWND hwndHelp = FrameHelpInstance(hwnd);
        if (hwndHelp != NULLHANDLE) return hwndHelp;
        hwnd = Up(hwnd);
    }
    return NULLHANDLE;
}
