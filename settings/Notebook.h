// The settings notebook, as both builds make it (SettingsWindow.cpp), and
// what each build does its own way (NotebookFull.cpp, NotebookStandalone.cpp).
#pragma once

#include "tamrind.h"

// The notebook's pages in their order, closed by a row with an empty tab.
struct PageDef {
    CHAR szTab[40];
    PFNWP pfnDlgProc;
    USHORT idDlg;
};
extern const PageDef aPageDefs[];

// The notebook in the settings client, its tabs sized from its font.
HWND CreateBook(HWND hwndClient);
void SetBookColors(HWND hwndBook);

// Per build: the settings frame with its client, which has its notebook by
// the time this returns; NULLHANDLE when the frame cannot be made.
HWND CreateSettingsFrame(AppState* pAppState, ULONG* pflCreate);
// Per build: the notebook and its pages, on kBuild.msgSetUpClient.
void CreateNotebook(HWND hwndClient, AppState* pAppState);
// Per build: BKN_PAGESELECTED, the page turned from and the page turned to.
void PageSelected(HWND hwndClient, const PAGESELECTNOTIFY* pNotify);
