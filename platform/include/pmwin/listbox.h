// List boxes: styles, messages, item indexes and notifications.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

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
