// Dialogs and message boxes: dialog codes, dialog ids, tab and group order,
// message box styles and answers, the alarm, and the dialog calls.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

// Dialog codes answered to WM_QUERYDLGCODE.
#define DLGC_ENTRYFIELD 0x0001
// Each code is a bit of its own, so an answer can carry several: DLGC_BUTTON | DLGC_PUSHBUTTON is
// 0x0022. Test with a mask, not for equality.
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

#define DID_OK 1
#define DID_CANCEL 2
// Sixteen bits of ones, not -1: in a ULONG result -1 is 0xFFFFFFFF and does not compare equal to
// this.
#define DID_ERROR 0xFFFF

// WinEnumDlgItem
#define EDI_FIRSTTABITEM 0
#define EDI_LASTTABITEM 1
#define EDI_NEXTTABITEM 2
#define EDI_PREVTABITEM 3
#define EDI_FIRSTGROUPITEM 4
#define EDI_LASTGROUPITEM 5
#define EDI_NEXTGROUPITEM 6
#define EDI_PREVGROUPITEM 7

// A style takes one value each from the button, icon and default button groups: MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0114. Values within a group are numbers, so combining two
// yields another: MB_OKCANCEL | MB_RETRYCANCEL is 3, MB_ABORTRETRYIGNORE.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MB_NONMODAL 0x8000

// Answers are plain numbers to compare for equality; MBID_YES, 6, contains the bits of both
// MBID_CANCEL and MBID_RETRY.
#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2

// Dialogs
PMAPI HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                               PVOID pCreateParams);
// Joins WinLoadDlg, WinProcessDlg and the destruction of the dialog in one call; the result is the
// value handed to WinDismissDlg.
PMAPI ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                               PVOID pCreateParams);
PMAPI ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
// Ends the WinProcessDlg loop and hides the dialog without destroying it, so one made with
// WinLoadDlg still needs WinDestroyWindow.
PMAPI BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
PMAPI MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
PMAPI ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
PMAPI MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);
PMAPI ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                                   ULONG flStyle);

PMAPI BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);
