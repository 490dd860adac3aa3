// Graphics: presentation spaces, colours, lines and areas, text and fonts,
// bitmaps.
#pragma once

#include "os2def.h"

// Colour indexes (the default logical colour table) and system colours.
#define CLR_NOINDEX (-254)
#define CLR_FALSE (-5)
#define CLR_TRUE (-4)
#define CLR_ERROR (-255)
#define CLR_DEFAULT (-3)
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
// Table indexes run from 0 to 15 without a gap, while the special colours are negative, so one
// LONG carries either kind. After LCOLF_RGB is chosen, a positive value is read as 0x00RRGGBB
// instead: 2 is then almost black, no longer CLR_RED.
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

// The system colours fill -50 to -10 without a gap and stay clear of the CLR_* specials at -1 to
// -5, -254 and -255. A new value has to avoid both groups, because they travel in the same lColor
// argument.
#define SYSCLR_SHADOWHILITEBGND (-50)
#define SYSCLR_SHADOWHILITEFGND (-49)
#define SYSCLR_SHADOWTEXT (-48)
#define SYSCLR_ENTRYFIELD (-47)
#define SYSCLR_MENUDISABLEDTEXT (-46)
#define SYSCLR_MENUHILITE (-45)
#define SYSCLR_MENUHILITEBGND (-44)
#define SYSCLR_PAGEBACKGROUND (-43)
#define SYSCLR_FIELDBACKGROUND (-42)
#define SYSCLR_BUTTONLIGHT (-41)
#define SYSCLR_BUTTONMIDDLE (-40)
#define SYSCLR_BUTTONDARK (-39)
#define SYSCLR_BUTTONDEFAULT (-38)
#define SYSCLR_TITLEBOTTOM (-37)
#define SYSCLR_SHADOW (-36)
#define SYSCLR_ICONTEXT (-35)
#define SYSCLR_DIALOGBACKGROUND (-34)
#define SYSCLR_HILITEFOREGROUND (-33)
#define SYSCLR_HILITEBACKGROUND (-32)
#define SYSCLR_INACTIVETITLETEXTBGND (-31)
#define SYSCLR_ACTIVETITLETEXTBGND (-30)
#define SYSCLR_INACTIVETITLETEXT (-29)
#define SYSCLR_ACTIVETITLETEXT (-28)
#define SYSCLR_OUTPUTTEXT (-27)
#define SYSCLR_WINDOWSTATICTEXT (-26)
#define SYSCLR_SCROLLBAR (-25)
#define SYSCLR_BACKGROUND (-24)
#define SYSCLR_ACTIVETITLE (-23)
#define SYSCLR_INACTIVETITLE (-22)
#define SYSCLR_MENU (-21)
#define SYSCLR_WINDOW (-20)
#define SYSCLR_WINDOWFRAME (-19)
#define SYSCLR_MENUTEXT (-18)
#define SYSCLR_WINDOWTEXT (-17)
#define SYSCLR_TITLETEXT (-16)
#define SYSCLR_ACTIVEBORDER (-15)
#define SYSCLR_INACTIVEBORDER (-14)
#define SYSCLR_APPWORKSPACE (-13)
#define SYSCLR_HELPBACKGROUND (-12)
#define SYSCLR_HELPTEXT (-11)
#define SYSCLR_HELPHILITE (-10)

#define GPI_ERROR 0
#define GPI_OK 1
// An error value for calls whose good answers include 0, such as a colour query where 0 is black.
// It is non-zero, so a plain truth test takes it for success; compare with it by name.
#define GPI_ALTERROR (-1)

// Line and area drawing
PMAPI BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
PMAPI LONG APIENTRY GpiQueryColor(HPS hps);
PMAPI BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
PMAPI LONG APIENTRY GpiQueryBackColor(HPS hps);
// Logical colour table: LCOLF_RGB makes colour values 0x00RRGGBB; a reset
// (LCOL_RESET or LCOLF_DEFAULT) goes back to the default indexes.
#define LCOL_RESET 0x0001
// LCOL_* values are bits to combine in flOptions, but the LCOLF_* values below are plain numbers
// for lFormat. LCOLF_RGB is 3, which equals LCOLF_INDRGB | LCOLF_CONSECRGB, so a format must be
// compared whole and not tested by mask.
#define LCOL_REALIZABLE 0x0002
#define LCOL_PURECOLOR 0x0004
#define LCOLF_DEFAULT 0
#define LCOLF_INDRGB 1
#define LCOLF_CONSECRGB 2
#define LCOLF_RGB 3
#define LCOLF_PALETTE 4
// These belong to flOptions of GpiQueryRGBColor. LCOLOPT_REALIZED has the same value as
// LCOL_RESET, so the two option sets cannot be exchanged.
#define LCOLOPT_REALIZED 0x0001
#define LCOLOPT_INDEX 0x0002
PMAPI BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                                           PLONG alTable);
PMAPI BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
PMAPI BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
// Draws from the current position to the end point and, as PM defines it, leaves the current
// position there. A chain of lines therefore needs one GpiMove followed by a GpiLine for each
// further corner.
PMAPI LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint);
#define DRO_FILL 1
#define DRO_OUTLINE 2
#define DRO_OUTLINEFILL 3
// One corner is the current position and pptlPoint is the opposite one, so GpiMove comes first.
// lHRound and lVRound are the axis lengths of the corner ellipse; zero for both gives square
// corners.
PMAPI LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);
PMAPI BOOL APIENTRY GpiErase(HPS hps);
PMAPI BOOL APIENTRY GpiSetPel(HPS hps, PPOINTL pptl, LONG lColor);  // platform shorthand: one pel in a colour
PMAPI LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColor);

// Text
PMAPI LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCSZ pchString);
PMAPI LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCSZ pchString);
// The TXTBOX_* values are subscripts into aptlPoints, and TXTBOX_COUNT is the array size for the
// full set. The width of a string is aptl[TXTBOX_TOPRIGHT].x - aptl[TXTBOX_TOPLEFT].x;
// TXTBOX_CONCAT is the point where following text would start.
#define TXTBOX_TOPLEFT 0
#define TXTBOX_BOTTOMLEFT 1
#define TXTBOX_TOPRIGHT 2
#define TXTBOX_BOTTOMRIGHT 3
#define TXTBOX_CONCAT 4
#define TXTBOX_COUNT 5
PMAPI BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints);

#define FACESIZE 32
// The 228-byte font metrics record.
struct FONTMETRICS {
    // The fields pack without padding: 64 bytes of names, 4 of ids, 48 of LONGs, 36 of 16-bit
    // values, 48 of LONGs, 4 of 16-bit values, 12 of LONGs and 12 of panose make 228. Adding or
    // reordering a field breaks the assertion below.
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    // PM gives the three point sizes in tenths of a point, so 120 stands for 12 points.
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    BYTE panose[12];  // PANOSE record
};
using PFONTMETRICS = FONTMETRICS*;
static_assert(sizeof(FONTMETRICS) == 228, "FONTMETRICS is 228 bytes");
PMAPI BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);

// Bitmaps
PMAPI HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight);
PMAPI BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm);
// The caller sets cbFix to the size of the record before the query. The five fields take 16 bytes,
// 4 + 4 + 4 + 2 + 2.
struct BITMAPINFOHEADER2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
};
PMAPI BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmpData);

// Pointers and icons (stored in the bitmap format)
PMAPI HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
PMAPI BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);
#define DP_NORMAL 0x0000
#define DP_HALFTONED 0x0001
#define DP_INVERTED 0x0002
#define DP_MINI 0x0004
PMAPI BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
