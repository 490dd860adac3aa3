// The Help Manager's own records: help instances, their tables and their
// library, and what the help window shows.
//
// A help instance is an object window of the class "HelpInstance"; its
// record is kept in a table keyed by that window's handle, so a stale
// handle (the generation changed) finds nothing. Programs reach an instance
// only through messages (HM_*) and the Win*Help* calls; the window manager
// and the dialogs send it their requests for help as messages of their own
// (win/PrivateMessages.h), which HelpRequest answers.
//
// Associations of frames with instances are kept here too, keyed by the
// frame's handle, and in the frame's window word that the window manager
// reads; WinQueryHelpInstance walks from a window through its parents and
// owners to the first associated frame.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pmwin.h"
#include "pmhelp.h"
#include "help/HelpLibrary.h"
#include "res/Resources.h"

namespace pm::help {

struct HelpTableRow {
    USHORT idWindow = 0;
    USHORT idExtPanel = 0;
    std::vector<res::HelpSubtableEntry> items;  // the row's subtable
    bool haveSubtable = false;                  // false when the row names none, or it could not be loaded
};

struct HelpInstance {
    HWND hwnd = NULLHANDLE;  // the instance's object window
    std::string title;       // of the help window
    std::vector<std::string> libraryNames;
    ULONG fShowPanelId = CMIC_HIDE_PANEL_ID;
    std::vector<HelpTableRow> table;
    Library library;
    ULONG libraryError = 0;           // 0, or the HMERR_* of the last load
    std::string libraryPath;          // host path of the loaded library
    USHORT idUsingHelp = 0;           // HM_REPLACE_USING_HELP; 0 = the built-in panel
    HWND hwndActive = NULLHANDLE;     // HM_SET_ACTIVE_WINDOW
    HWND hwndHelpFrame = NULLHANDLE;  // the help window, while it is up
};

// What the help window of an instance shows.
struct ShownPanelInfo {
    HWND hwndInstance = NULLHANDLE;
    HWND hwndHelpFrame = NULLHANDLE;
    USHORT id = 0;  // 0 for the index and the built-in help on using help
    bool index = false;
    bool usingHelp = false;      // the built-in help on using help
    bool contents = false;       // every panel in the library's order
    bool searchResults = false;  // the panels a search found
    std::string title;
    std::string text;
    std::vector<USHORT> listIds;  // the list under the text: links, or the index entries
    std::vector<std::string> listTitles;
};

// What the help window shows now (the latest instance that showed a panel);
// all fields empty when no help window is up.
ShownPanelInfo ShownPanel();

// ---- HelpInstance.cpp
HelpInstance* InstanceFromHandle(HWND hwndInstance);
// Sends HM_ERROR with the code to the window the instance reports to.
void ReportError(HelpInstance* inst, HWND hwndApp, ULONG code);

// A request for help sent to the instance's window by the window manager:
// kMsgHelpForFrame, kMsgHelpForMenuItem, kMsgHelpForMessageBox.
MRESULT HelpRequest(HelpInstance* inst, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- HelpTables.cpp
// Loads the table of a HELPINIT/HM_LOAD_HELP_TABLE/HM_CREATE_HELP_TABLE;
// 0 or the HMERR_* code.
ULONG LoadTableResource(HelpInstance* inst, HMODULE hmod, USHORT idTable);
ULONG LoadTableStruct(HelpInstance* inst, const HELPTABLE* pht);
const HelpTableRow* FindRow(const HelpInstance* inst, USHORT idWindow);

// ---- LibrarySearch.cpp
// Finds a help library by name: the name as a path when it has a drive or a
// directory; otherwise along the HELP path of the environment, then in the
// program's directory, then in the current directory. The host path, or
// empty when it is nowhere; *looked, when given, lists the places looked in.
std::string FindLibraryFile(const std::string& name, std::string* looked = nullptr);
// Loads every library of the instance's names (the first found one wins for
// panel ids it shares with later ones); sets libraryError.
void LoadLibraries(HelpInstance* inst);

// ---- HelpWindow.cpp
// Shows a panel (or the index, or the help on using help) in the instance's
// help window, creating the window when it is not up.
void ShowPanel(HelpInstance* inst, const Panel& panel);
void ShowIndex(HelpInstance* inst);
void ShowContents(HelpInstance* inst);
void ShowUsingHelp(HelpInstance* inst);
// The panels whose title or text holds the text, without regard to case.
void ShowSearchResults(HelpInstance* inst, const std::string& text);
// Goes back to the panel shown before; with none, puts the help away.
void ShowPrevious(HelpInstance* inst);
// The help window's commands (its push buttons and its menu bar).
inline constexpr USHORT kCmdPrevious = 2;
inline constexpr USHORT kCmdSearch = 3;
inline constexpr USHORT kCmdIndex = 4;
inline constexpr USHORT kCmdContents = 5;
inline constexpr USHORT kCmdUsingHelp = 6;
// The menu bar's items that open its submenus.
inline constexpr USHORT kMenuServices = 10;
inline constexpr USHORT kMenuOptions = 11;
inline constexpr USHORT kMenuHelp = 12;

// ---- HelpSearch.cpp
// Opens the search window over the help window: a text to look for, and
// Search and Cancel; Search shows the results in the help window.
void OpenSearch(HelpInstance* inst, HWND hwndHelpFrame);
// The search window while it is up, else NULLHANDLE.
HWND SearchWindow();
void DismissHelpWindow(HelpInstance* inst);
// The help window's title changed (HM_SET_HELP_WINDOW_TITLE).
void RetitleHelpWindow(HelpInstance* inst);

}  // namespace pm::help
