// Dispatching what a queue holds without waiting: the bound on rounds keeps a
// message that posts itself again from hanging the test.
#pragma once

#include "os2.h"

namespace pm::test {

// Dispatches up to cMax messages waiting in the calling thread's queue;
// with fStopAtQuit a WM_QUIT is taken out and ends the round undispatched.
// Returns how many were dispatched.
inline int DispatchQueued(HAB hab, int cMax = 1000, bool fStopAtQuit = false) {
    QMSG qmsg{};
    int n = 0;
    while (n < cMax && WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
        if (fStopAtQuit && qmsg.msg == WM_QUIT) break;
        WinDispatchMsg(hab, &qmsg);
        ++n;
    }
    return n;
}

}  // namespace pm::test
