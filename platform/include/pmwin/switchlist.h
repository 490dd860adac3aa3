// The switch list: visibility and jump flags, the entry record and the calls.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

#define SWL_INVISIBLE 0x01
#define SWL_GRAYED 0x02
#define SWL_VISIBLE 0x04
#define SWL_NOTJUMPABLE 0x01
#define SWL_JUMPABLE 0x02
#define MAXNAMEL 60

struct SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    ULONG hprog;
    PID idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
};
using PSWCNTRL = SWCNTRL*;

PMAPI HSWITCH APIENTRY WinAddSwitchEntry(PSWCNTRL pswctl);
PMAPI ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hsw);
