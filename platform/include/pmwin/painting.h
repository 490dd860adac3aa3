// Painting: presentation spaces of windows, filling, text drawing and its
// flags, bitmaps.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

// Text drawing flags (WinDrawText, and static text styles).
#define DT_LEFT 0x0000
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000

// Painting (the presentation space belongs to the graphics interface)
PMAPI HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
PMAPI BOOL APIENTRY WinEndPaint(HPS hps);
PMAPI HPS APIENTRY WinGetPS(HWND hwnd);
PMAPI BOOL APIENTRY WinReleasePS(HPS hps);
PMAPI BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
PMAPI BOOL APIENTRY WinUpdateWindow(HWND hwnd);
PMAPI BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
PMAPI LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                                ULONG flCmd);
PMAPI BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack,
                                  ULONG fl);
#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008
