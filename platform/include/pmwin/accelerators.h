// Accelerator tables: the key flags and the calls.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"
#include "queue.h"

#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

// Accelerators
PMAPI HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
PMAPI BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel);
PMAPI BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
PMAPI HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);
PMAPI BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);
