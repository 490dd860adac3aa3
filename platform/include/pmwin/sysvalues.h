// System values: what WinQuerySysValue answers.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

// Gives the indexes that WinQuerySysValue takes as iSysValue; each call answers one LONG, so a
// width and its height take two queries.
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
// The numbering has gaps, here from 6 to 9 and then to 20, so don't loop over it as a range.
#define SV_CURSORRATE 9
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41

PMAPI LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
