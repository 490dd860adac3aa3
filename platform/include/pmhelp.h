// Help Manager: help instances, help tables and subtables, the help window,
// and the error codes that arrive with HM_ERROR.
//
// The HM_* message numbers live in pmwin.h, because every window sees them.
#pragma once

#include "os2def.h"

// A help subtable is a run of USHORTs. Its first value is the number of
// USHORTs in each entry (2 or more); then come the entries, each starting
// with an item id and the panel id, and a zero item id closes the table.
using HELPSUBTABLE = USHORT;
using PHELPSUBTABLE = HELPSUBTABLE*;

// One row of a help table: an application window id, the subtable for the
// controls and items inside that window, and its extended help panel. A row
// with idAppWindow 0 closes the table.
struct HELPTABLE {
    USHORT idAppWindow;
    PHELPSUBTABLE phstHelpSubTable;
    USHORT idExtPanel;
};
using PHELPTABLE = HELPTABLE*;

// phtHelpTable may be a real table or a help table resource of
// hmodHelpTableModule given in the resource-id form: 0xFFFF in the high word
// and the resource id in the low word (see MAKEINTRESOURCE in os2def.h; use
// PHELPTABLE_FROM_ID below for the cast).
struct HELPINIT {
    ULONG cb;             // sizeof(HELPINIT)
    ULONG ulReturnCode;   // set by WinCreateHelpInstance: 0 or an HMERR_* code
    PSZ pszTutorialName;  // none on this platform; may be NULL
    PHELPTABLE phtHelpTable;
    HMODULE hmodHelpTableModule;
    HMODULE hmodAccelActionBarModule;
    ULONG idAccelTable;
    ULONG idActionBar;
    PSZ pszHelpWindowTitle;
    ULONG fShowPanelId;      // CMIC_*
    PSZ pszHelpLibraryName;  // one or more library names separated by blanks
};
using PHELPINIT = HELPINIT*;

#define PHELPTABLE_FROM_ID(id) ((PHELPTABLE)(uintptr_t)(0xFFFF0000UL | (USHORT)(id)))

// fShowPanelId
#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001
#define CMIC_TOGGLE_PANEL_ID 0x0002

// HM_DISPLAY_HELP mp2: how mp1 names the panel.
#define HM_RESOURCEID 0
#define HM_PANELNAME 1

// Help hook modes (HK_HELP): what the help request came from.
#define HLPM_FRAME (-1)
#define HLPM_WINDOW (-2)
#define HLPM_MENU (-3)

// Help hook procedure: called when a frame or a menu asks for help.
using PFNHELPHOOK = BOOL(EXPENTRY*)(HAB hab, SHORT sMode, SHORT idTopic, SHORT idSubTopic, PRECTL prcPosition);

// Error codes carried in mp1 of HM_ERROR and in HELPINIT.ulReturnCode.
#define HMERR_NO_FRAME_WND_IN_CHAIN 0x1001
#define HMERR_INVALID_ASSOC_APP_WND 0x1002
#define HMERR_INVALID_ASSOC_HELP_INST 0x1003
#define HMERR_INVALID_DESTROY_HELP_INST 0x1004
#define HMERR_NO_HELP_INST_IN_CHAIN 0x1005
#define HMERR_INVALID_HELP_INSTANCE_HDL 0x1006
#define HMERR_INVALID_QUERY_APP_WND 0x1007
#define HMERR_HELP_INST_CALLED_INVALID 0x1008
#define HMERR_HELPTABLE_UNDEFINE 0x1009
#define HMERR_HELP_INSTANCE_UNDEFINE 0x100A
#define HMERR_HELPITEM_NOT_FOUND 0x100B
#define HMERR_INVALID_HELPSUBITEM_SIZE 0x100C
#define HMERR_HELPSUBITEM_NOT_FOUND 0x100D
#define HMERR_INDEX_NOT_FOUND 0x2001
#define HMERR_CONTENT_NOT_FOUND 0x2002
#define HMERR_OPEN_LIB_FILE 0x2003
#define HMERR_READ_LIB_FILE 0x2004  // "The library file cannot be read"
#define HMERR_CLOSE_LIB_FILE 0x2005
#define HMERR_INVALID_LIB_FILE 0x2006
#define HMERR_NO_MEMORY 0x2007  // "Insufficient memory"
#define HMERR_ALLOCATE_SEGMENT 0x2008
#define HMERR_FREE_MEMORY 0x2009
#define HMERR_PANEL_NOT_FOUND 0x2010  // "Requested help panel not found"
#define HMERR_DATABASE_NOT_OPEN 0x2011
#define HMERR_LOAD_DLL 0x2013

// A help instance is a window (the Help Manager's object window); the
// program talks to it with the HM_* messages.
PMAPI HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
PMAPI BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance);
// Associates a help instance with a frame window (and so with the windows
// inside it); hwndHelpInstance NULLHANDLE ends the association.
PMAPI BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
// The help instance of a window's frame chain, or NULLHANDLE.
PMAPI HWND APIENTRY WinQueryHelpInstance(HWND hwndApp);
PMAPI BOOL APIENTRY WinLoadHelpTable(HWND hwndHelpInstance, ULONG idHelpTable, HMODULE hmod);
PMAPI BOOL APIENTRY WinCreateHelpTable(HWND hwndHelpInstance, PHELPTABLE phtHelpTable);
