// Anchor blocks, message queues and the message loop, and timers.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

// Declares the message loop's calls and record: a thread gets an anchor block, creates a queue on
// it, then fetches each QMSG and passes it to WinDispatchMsg until WinGetMsg returns FALSE for
// WM_QUIT. The queue is destroyed before WinTerminate ends the anchor block.
struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
using PQMSG = QMSG*;

// Anchor block and queue
PMAPI HAB APIENTRY WinInitialize(ULONG flOptions);
PMAPI BOOL APIENTRY WinTerminate(HAB hab);
PMAPI HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);
PMAPI HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
PMAPI BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
PMAPI BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
PMAPI BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                               ULONG fl);
PMAPI MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
PMAPI BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns the window procedure's result, so the caller waits for it; WinPostMsg only reports
// whether the message was queued.
PMAPI MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);

#define PM_REMOVE 0x0001
// Being zero, this cannot be tested with &; test for PM_REMOVE instead.
#define PM_NOREMOVE 0x0000

// Timers
PMAPI ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
PMAPI BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
#define TID_USERMAX 0x7FFF
