// A frame at the screen's size whose client is a list box of 40 picture
// names, shown and active: the window the display tests change a row of and
// then count what reaches the host.
#pragma once

#include <cstdio>

#include "os2.h"

namespace pm::test {

struct ListFrame {
    HWND frame = NULLHANDLE;
    HWND list = NULLHANDLE;  // NULLHANDLE also when the frame could not be made
};

inline ListFrame ShowListFrame(int cx, int cy) {
    ListFrame shown;
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    shown.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, nullptr, "List", 0, NULLHANDLE, 0, nullptr);
    if (!shown.frame) return shown;
    shown.list = WinCreateWindow(shown.frame, WC_LISTBOX, "", WS_VISIBLE | LS_NOADJUSTPOS, 0, 0, 0, 0, shown.frame,
                                 HWND_TOP, FID_CLIENT, nullptr, nullptr);
    if (!shown.list) return shown;
    for (int i = 0; i < 40; ++i) {
        char sz[32];
        std::snprintf(sz, sizeof sz, "PICTURE%02d.BMP", i);
        WinSendMsg(shown.list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(sz));
    }
    WinSetWindowPos(shown.frame, HWND_TOP, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    return shown;
}

}  // namespace pm::test
