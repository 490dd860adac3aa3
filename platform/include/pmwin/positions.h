// Positions, visibility, focus and capture, and the mouse pointer.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
using PSWP = SWP*;

// Positions, visibility, focus
PMAPI BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
PMAPI BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
PMAPI BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
PMAPI BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
PMAPI BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
PMAPI BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);

// The mouse pointer's shape: a system pointer or one loaded with
// WinLoadPointer; NULLHANDLE hides it.
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
PMAPI HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
PMAPI BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
PMAPI HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop);
PMAPI BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
PMAPI HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
PMAPI HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
PMAPI BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
PMAPI HWND APIENTRY WinQueryCapture(HWND hwndDesktop);
PMAPI BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
