// Window services: anchor blocks and queues, windows and classes, messages,
// timers, hooks, frames, the standard controls, dialogs, menus, message
// boxes, accelerators, the switch list and the alarm.
#pragma once

#include "os2def.h"

// ---------------------------------------------------------------- messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_HITTEST 0x000C
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_SYSCOLORCHANGE 0x002B
#define WM_PRESPARAMCHANGED 0x002F
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_DRAWITEM 0x0036
#define WM_MEASUREITEM 0x0037
#define WM_QUERYDLGCODE 0x003A
#define WM_INITDLG 0x003B
#define WM_MATCHMNEMONIC 0x003D
#define WM_SAVEAPPLICATION 0x003E
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_FOCUSCHANGE 0x0043
#define WM_TRACKFRAME 0x0045
#define WM_MINMAXFRAME 0x0046
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_SETACCELTABLE 0x0049
#define WM_QUERYACCELTABLE 0x004A
#define WM_TRANSLATEACCEL 0x004B
#define WM_ERASEBACKGROUND 0x004F
#define WM_QUERYFRAMEINFO 0x0050
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_QUERYFRAMECTLCOUNT 0x0059
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A
#define WM_BUTTON1CLICK 0x0413
#define WM_BUTTON2CLICK 0x0416
#define WM_BUTTON3CLICK 0x0419
#define WM_CONTEXTMENU 0x0424
#define WM_USER 0x1000

// Help Manager messages (the numbers live here because every window sees them).
#define HM_MSG_BASE 0x0220
#define HM_DISMISS_WINDOW 0x0221
#define HM_DISPLAY_HELP 0x0222
#define HM_EXT_HELP 0x0223
#define HM_GENERAL_HELP HM_EXT_HELP
#define HM_SET_ACTIVE_WINDOW 0x0224
#define HM_LOAD_HELP_TABLE 0x0225
#define HM_CREATE_HELP_TABLE 0x0226
#define HM_SET_HELP_WINDOW_TITLE 0x0227
#define HM_SET_SHOW_PANEL_ID 0x0228
#define HM_REPLACE_USING_HELP 0x0229
#define HM_HELP_INDEX 0x022A
#define HM_HELP_CONTENTS 0x022B
#define HM_KEYS_HELP 0x022C
#define HM_SET_HELP_LIBRARY_NAME 0x022D
#define HM_ERROR 0x022E
#define HM_HELPSUBITEM_NOT_FOUND 0x022F
#define HM_QUERY_KEYS_HELP 0x0230
#define HM_EXT_HELP_UNDEFINED 0x0232
#define HM_INFORM 0x0234

// ---------------------------------------------------------------- handles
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

// ---------------------------------------------------------------- styles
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

// Frame styles and frame creation flags.
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL

#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_SYSMODAL 0x00010000UL

// WM_TRACKFRAME: which edges follow the pointer.
#define TF_LEFT 0x0001
#define TF_TOP 0x0002
#define TF_RIGHT 0x0004
#define TF_BOTTOM 0x0008
#define TF_MOVE 0x000F

// Frame control ids.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// ---------------------------------------------------------------- positions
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

// Control data of a WC_FRAME made with WinCreateWindow (dialog frames): the
// FCF_* flags and where the frame's resources (icon, menu, accelerators) are.
struct FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    HMODULE hmodResources;
    USHORT idResources;
};
using PFRAMECDATA = FRAMECDATA*;

// ---------------------------------------------------------------- queue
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

// Command sources carried in SHORT1FROMMP(mp2) of WM_COMMAND.
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3

// System commands.
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_TASKMANAGER 0x8011
#define SC_HELPKEYS 0x8012
#define SC_HELPINDEX 0x8013
#define SC_HELPEXTENDED 0x8014

// ---------------------------------------------------------------- keyboard
#define KC_NONE 0x0000
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B
#define VK_MENU VK_F10

// WM_CHAR: mp1 = flags (SHORT1), repeat (CHAR3), scan code (CHAR4);
//          mp2 = character (SHORT1), virtual key (SHORT2).
#define CHARMSG_FS(mp1) SHORT1FROMMP(mp1)
#define CHARMSG_CHR(mp2) SHORT1FROMMP(mp2)
#define CHARMSG_VKEY(mp2) SHORT2FROMMP(mp2)

// ---------------------------------------------------------------- system values
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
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

// ---------------------------------------------------------------- errors
// The PM error numbers that the platform sets (low 16 bits of WinGetLastError).
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_ATOM_NAME 0x1015
#define PMERR_INVALID_INTEGER_ATOM 0x1016
#define PMERR_ATOM_NAME_NOT_FOUND 0x1017
#define PMERR_QUEUE_TOO_LARGE 0x1018
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_INVALID_HPTR 0x101B
#define PMERR_NO_MSG_QUEUE 0x1036
#define PMERR_INVALID_WINDOW 0x1206
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_INVALID_PARAMETER 0x1303
#define PMERR_SPOOLER 0x130D
#define PMERR_INV_RECT 0x20BD

// ---------------------------------------------------------------- hooks
#define HK_SENDMSG 0
#define HK_INPUT 1
#define HK_MSGFILTER 2
#define HK_HELP 5
#define HK_LOCKUP 23

// Lockup hook procedure: called at every lockup with an anchor block and the
// lockup frame window.
using PFNLOCKUPHOOK = BOOL(EXPENTRY*)(HAB hab, HWND hwndLocalLockupFrame);

// ---------------------------------------------------------------- controls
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

// Static
#define SS_TEXT 0x0001
#define SS_GROUPBOX 0x0002
#define SS_ICON 0x0003
#define SS_BITMAP 0x0004
#define SS_FGNDRECT 0x0005
#define SS_BKGNDRECT 0x0007
#define SS_FGNDFRAME 0x0008
#define SS_BKGNDFRAME 0x000A
#define SS_AUTOSIZE 0x0040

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

// Entry field
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008
#define ES_AUTOTAB 0x0010
#define ES_READONLY 0x0020
#define ES_COMMAND 0x0040
#define ES_UNREADABLE 0x0080
#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_OVERFLOW 0x0020

struct ENTRYFDATA {
    USHORT cb;
    USHORT cchEditLimit;
    USHORT ichMinSel;
    USHORT ichMaxSel;
};

// List box
#define LS_MULTIPLESEL 0x0001
#define LS_OWNERDRAW 0x0002
#define LS_NOADJUSTPOS 0x0004
#define LS_HORZSCROLL 0x0008
#define LS_EXTENDEDSEL 0x0010
#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E
#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)
// Item indexes past 16 bits. PM's list box holds at most 32,767 items and
// carries an item index in a 16-bit field of a message parameter; ours holds
// more. An index made by these macros travels whole: the signed 32-bit value
// in the upper 32 bits of the pointer-sized parameter, and its low 16 bits in
// PM's own field as well. A parameter with zero upper bits reads as PM's.
#define LBINDEXHIGH(l) ((uintptr_t)(ULONG)(LONG)(l) << 32)
#define MPFROMLBINDEX(l) ((MPARAM)(LBINDEXHIGH(l) | (uintptr_t)(USHORT)(l)))
#define MPFROMLBINDEXSHORT(l, s) /* LM_QUERYITEMTEXT: index, buffer size */ \
    ((MPARAM)(LBINDEXHIGH(l) | (uintptr_t)(USHORT)(l) | ((uintptr_t)(USHORT)(s) << 16)))
#define MPFROMSHORTLBINDEX(s, l) /* LM_SEARCHSTRING: flags, start index */ \
    ((MPARAM)(LBINDEXHIGH(l) | (uintptr_t)(USHORT)(s) | ((uintptr_t)(USHORT)(l) << 16)))
#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004
#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// Buttons
#define BS_PUSHBUTTON 0
#define BS_CHECKBOX 1
#define BS_AUTOCHECKBOX 2
#define BS_RADIOBUTTON 3
#define BS_AUTORADIOBUTTON 4
#define BS_3STATE 5
#define BS_AUTO3STATE 6
#define BS_USERBUTTON 7
#define BS_PRIMARYSTYLES 0x000F
#define BS_BITMAP 0x0040
#define BS_ICON 0x0080
#define BS_HELP 0x0100
#define BS_SYSCOMMAND 0x0200
#define BS_DEFAULT 0x0400
#define BS_NOPOINTERFOCUS 0x0800
#define BS_NOBORDER 0x1000
#define BS_NOCURSORSELECT 0x2000
#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// Dialog codes answered to WM_QUERYDLGCODE.
#define DLGC_ENTRYFIELD 0x0001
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

// ---------------------------------------------------------------- menus
#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)
#define MID_NONE MIT_NONE
#define MID_ERROR (-1)

#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_MULTMENU 0x0020
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BREAK 0x0400
#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000
#define MS_ACTIONBAR 0x00000001

#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018A
#define MM_QUERYITEMTEXT 0x018B
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMTEXT 0x018E
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193
// The rectangle of an item (SHORT1 of mp1 its id, SHORT2 TRUE to look in submenus)
// in menu window coordinates, into the RECTL that mp2 points to.
#define MM_QUERYITEMRECT 0x0194

struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    ULONG hItem;
};
using PMENUITEM = MENUITEM*;

#define PU_POSITIONONITEM 0x0001
#define PU_HCONSTRAIN 0x0002
#define PU_VCONSTRAIN 0x0004
#define PU_NONE 0x0000
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM 0x0020
#define PU_MOUSEBUTTON1 0x0040
#define PU_MOUSEBUTTON2 0x0080
#define PU_MOUSEBUTTON3 0x0100
#define PU_KEYBOARD 0x0200

// ---------------------------------------------------------------- dialogs and message boxes
#define DID_OK 1
#define DID_CANCEL 2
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

// ---------------------------------------------------------------- accelerators
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

// ---------------------------------------------------------------- switch list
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

// ---------------------------------------------------------------- functions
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
PMAPI MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI ERRORID APIENTRY WinGetLastError(HAB hab);
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

// Classes and windows
PMAPI BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
PMAPI HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                                    LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                                    PVOID pPresParams);
PMAPI HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                       PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                                       PHWND phwndClient);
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
PMAPI LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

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

// Timers
PMAPI ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
PMAPI BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
#define TID_USERMAX 0x7FFF

// Hooks
PMAPI BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
PMAPI BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);

// Dialogs
PMAPI HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                               PVOID pCreateParams);
PMAPI ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                               PVOID pCreateParams);
PMAPI ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
PMAPI BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
PMAPI MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
PMAPI ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
PMAPI MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
PMAPI HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);
PMAPI ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                                   ULONG flStyle);

// Menus
PMAPI HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
PMAPI BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

// Accelerators
PMAPI HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
PMAPI BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel);
PMAPI BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
PMAPI HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);
PMAPI BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

// Switch list, alarm
PMAPI HSWITCH APIENTRY WinAddSwitchEntry(PSWCNTRL pswctl);
PMAPI ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hsw);
PMAPI BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);

// This platform's own: a message for a program running in another process
// of the system, the one whose switch entry is titled pszSwitchTitle; it
// reaches that entry frame's client. PMPM_POST posts msg with mp1 and mp2;
// PMPM_SEND sends it, with pszText (when given) as mp2, and *pmr gets the
// result. Parameters travel as 32-bit values, never as addresses. Needs no
// message queue, and waits for no process that does not answer at once.
// Returns PMPM_DONE, PMPM_NOPROGRAM (no such program runs), PMPM_FAILED (it
// took no message, or refused it), PMPM_UNREACHABLE (the system's rendezvous
// cannot be used, or a process that may run the program did not answer in
// time) or PMPM_STARTING (the program is starting: its switch entry is not
// made yet).
#define PMPM_POST 0x0000
#define PMPM_SEND 0x0001
#define PMPM_DONE 0
#define PMPM_NOPROGRAM 1
#define PMPM_FAILED 2
#define PMPM_UNREACHABLE 3
#define PMPM_STARTING 4
PMAPI ULONG APIENTRY PmMsgToProgram(PCSZ pszSwitchTitle, ULONG msg, MPARAM mp1, MPARAM mp2, PCSZ pszText, ULONG fl,
                                    MRESULT* pmr);

// What a program takes from other processes through PmMsgToProgram, said
// before its windows exist: the title its switch entry will have, and each
// message it accepts, in a table closed by a zero row. The receiver builds
// the parameters itself: mp1 and mp2 are the values sent, except that
// PMPA_TEXT makes mp2 the address of the text sent with the message (sent
// messages only). A record for another message, or one without the text its
// message needs, is refused and named on stderr. A process that declares
// nothing is reached by no other.
#define PMPA_VALUES 0x0000
#define PMPA_TEXT 0x0001
typedef struct _PMPROGRAMMSG {
    ULONG msg;
    ULONG flArgs;  // PMPA_*
} PMPROGRAMMSG;
PMAPI BOOL APIENTRY PmAcceptFromPrograms(PCSZ pszSwitchTitle, const PMPROGRAMMSG* pmsgs);

// Mnemonic helpers
PMAPI LONG APIENTRY WinUpper(HAB hab, ULONG idcp, ULONG idcc, PSZ psz);

// ---------------------------------------------------------------- notebook
#define BKS_BACKPAGESBR 0x00000001UL
#define BKS_BACKPAGESBL 0x00000002UL
#define BKS_BACKPAGESTR 0x00000004UL
#define BKS_BACKPAGESTL 0x00000008UL
#define BKS_MAJORTABRIGHT 0x00000010UL
#define BKS_MAJORTABLEFT 0x00000020UL
#define BKS_MAJORTABTOP 0x00000040UL
#define BKS_MAJORTABBOTTOM 0x00000080UL
#define BKS_SQUARETABS 0x00000000UL
#define BKS_ROUNDEDTABS 0x00000200UL
#define BKS_POLYGONTABS 0x00000400UL
#define BKS_SOLIDBIND 0x00000000UL
#define BKS_SPIRALBIND 0x00000100UL
#define BKS_STATUSTEXTLEFT 0x00000000UL
#define BKS_STATUSTEXTRIGHT 0x00001000UL
#define BKS_STATUSTEXTCENTER 0x00002000UL
#define BKS_TABTEXTLEFT 0x00000000UL
#define BKS_TABTEXTRIGHT 0x00004000UL
#define BKS_TABTEXTCENTER 0x00008000UL

#define BKM_CALCPAGERECT 0x0353
#define BKM_DELETEPAGE 0x0354
#define BKM_INSERTPAGE 0x0355
#define BKM_INVALIDATETABS 0x0356
#define BKM_TURNTOPAGE 0x0357
#define BKM_QUERYPAGECOUNT 0x0358
#define BKM_QUERYPAGEID 0x0359
#define BKM_QUERYPAGEDATA 0x035A
#define BKM_QUERYPAGEWINDOWHWND 0x035B
#define BKM_QUERYTABBITMAP 0x035C
#define BKM_QUERYTABTEXT 0x035D
#define BKM_SETDIMENSIONS 0x035E
#define BKM_SETPAGEDATA 0x035F
#define BKM_SETPAGEWINDOWHWND 0x0360
#define BKM_SETSTATUSLINETEXT 0x0361
#define BKM_SETTABBITMAP 0x0362
#define BKM_SETTABTEXT 0x0363
#define BKM_SETNOTEBOOKCOLORS 0x0364
#define BKM_QUERYPAGESTYLE 0x0365
#define BKM_QUERYSTATUSLINETEXT 0x0366

#define BKN_PAGESELECTED 130
#define BKN_NEWPAGESIZE 131
#define BKN_HELP 132
#define BKN_PAGEDELETED 133

#define BKA_STATUSTEXTON 0x0001
#define BKA_FIRST 0x0001
#define BKA_LAST 0x0002
#define BKA_NEXT 0x0004
#define BKA_PREV 0x0008
#define BKA_TOP 0x0020
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100
#define BKA_MAJORTAB 0x0001
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0100
#define BKA_BACKGROUNDPAGECOLORINDEX 0x0001
#define BKA_BACKGROUNDPAGECOLOR 0x0002
#define BKA_BACKGROUNDMAJORCOLORINDEX 0x0003
#define BKA_BACKGROUNDMAJORCOLOR 0x0004
#define BKA_BACKGROUNDMINORCOLORINDEX 0x0005
#define BKA_BACKGROUNDMINORCOLOR 0x0006
#define BKA_FOREGROUNDMAJORCOLORINDEX 0x0007
#define BKA_FOREGROUNDMAJORCOLOR 0x0008
#define BKA_FOREGROUNDMINORCOLORINDEX 0x0009
#define BKA_FOREGROUNDMINORCOLOR 0x000A
// BKM_DELETEPAGE: which pages go.
#define BKA_SINGLE 0x0001
#define BKA_TAB 0x0002
#define BKA_ALL 0x0004
// Answer of the notebook's queries for a page id it does not know.
#define BOOKERR_INVALID_PARAMETERS (-1L)

// BKM_QUERYTABTEXT / BKM_QUERYSTATUSLINETEXT: buffer in, length out.
struct BOOKTEXT {
    PSZ pString;
    ULONG textLen;
};
using PBOOKTEXT = BOOKTEXT*;

// mp2 of BKN_PAGEDELETED.
struct DELETENOTIFY {
    HWND hwndBook;
    HWND hwndPage;
    ULONG ulAppPageData;
    HBITMAP hbmTab;
};
using PDELETENOTIFY = DELETENOTIFY*;

struct PAGESELECTNOTIFY {
    HWND hwndBook;
    ULONG ulPageIdCur;
    ULONG ulPageIdNew;
};
using PPAGESELECTNOTIFY = PAGESELECTNOTIFY*;

// ---------------------------------------------------------------- spin button
#define SPBS_ALLCHARACTERS 0x00000000UL
#define SPBS_NUMERICONLY 0x00000001UL
#define SPBS_READONLY 0x00000002UL
#define SPBS_JUSTRIGHT 0x00000004UL
#define SPBS_JUSTCENTER 0x0000000CUL
#define SPBS_SERVANT 0x00000000UL
#define SPBS_MASTER 0x00000010UL
#define SPBS_NOBORDER 0x00000020UL
#define SPBS_PADWITHZEROS 0x00000080UL
#define SPBS_FASTSPIN 0x00000100UL

#define SPBM_OVERRIDESETLIMITS 0x0200
#define SPBM_QUERYLIMITS 0x0201
#define SPBM_SETTEXTLIMIT 0x0202
#define SPBM_SPINUP 0x0203
#define SPBM_SPINDOWN 0x0204
#define SPBM_QUERYVALUE 0x0205
#define SPBM_SETARRAY 0x0206
#define SPBM_SETLIMITS 0x0207
#define SPBM_SETCURRENTVALUE 0x0208
#define SPBM_SETMASTER 0x0209

#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE 1
#define SPBQ_DONOTUPDATE 3

#define SPBN_UPARROW 0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_ENDSPIN 0x020C
#define SPBN_CHANGE 0x020D
#define SPBN_SETFOCUS 0x020E
#define SPBN_KILLFOCUS 0x020F
