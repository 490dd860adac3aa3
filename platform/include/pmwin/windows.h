// Windows and classes: the predefined handles, the windows WinQueryWindow
// finds, window words, window and class styles, the system's window classes,
// the creation record, and the calls that make, find and change windows.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// WinQueryWindow
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// Window words. Positive offsets index the class's own slots; each slot is
// pointer-sized, so offset 0 (QWL_USER) holds a pointer on 64-bit hosts.
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)
// Frames: the window that had the focus in the frame, given it back when the
// frame is activated again.
#define QWL_HWNDFOCUSSAVE 0x0018

#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

// Window parameters (WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS) and the
// creation record that WM_CREATE carries in mp2.
#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

struct WNDPARAMS {
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
};
using PWNDPARAMS = WNDPARAMS*;

struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PSZ pszText;
    PSZ pszClass;
    HWND hwndParent;
};
using PCREATESTRUCT = CREATESTRUCT*;

#define WC_FRAME ((PSZ)(uintptr_t)0xFFFF0001UL)
#define WC_COMBOBOX ((PSZ)(uintptr_t)0xFFFF0002UL)
#define WC_BUTTON ((PSZ)(uintptr_t)0xFFFF0003UL)
#define WC_MENU ((PSZ)(uintptr_t)0xFFFF0004UL)
#define WC_STATIC ((PSZ)(uintptr_t)0xFFFF0005UL)
#define WC_ENTRYFIELD ((PSZ)(uintptr_t)0xFFFF0006UL)
#define WC_LISTBOX ((PSZ)(uintptr_t)0xFFFF0007UL)
#define WC_SCROLLBAR ((PSZ)(uintptr_t)0xFFFF0008UL)
#define WC_TITLEBAR ((PSZ)(uintptr_t)0xFFFF0009UL)
#define WC_MLE ((PSZ)(uintptr_t)0xFFFF000AUL)
#define WC_SPINBUTTON ((PSZ)(uintptr_t)0xFFFF0020UL)
#define WC_NOTEBOOK ((PSZ)(uintptr_t)0xFFFF0028UL)

// Classes and windows
PMAPI BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
PMAPI HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                                    LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                                    PVOID pPresParams);

PMAPI BOOL APIENTRY WinDestroyWindow(HWND hwnd);
PMAPI BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
PMAPI BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
PMAPI BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
PMAPI BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
PMAPI MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
PMAPI BOOL APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
PMAPI HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
// The desktop window and the object window as handles of their own: what
// WinQueryWindow(QW_PARENT) answers for a top-level window, which is not the
// constant HWND_DESKTOP (HWND_OBJECT). The device context must be 0.
PMAPI HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
PMAPI HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop);
PMAPI HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
PMAPI HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);
PMAPI BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
PMAPI BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
PMAPI BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent);
PMAPI BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PID* ppid, TID* ptid);

// Window words
PMAPI BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PMAPI PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
PMAPI BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
PMAPI ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
PMAPI BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PMAPI USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
PMAPI BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

// Text
PMAPI BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
PMAPI LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
PMAPI LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
