// Tamrind's shared header: the application state, the stored settings block,
// the option bits, and the window, control, dialog and command ids.
//
// The resource scripts include this header too; the resource compiler reads
// only its "#define NAME number" lines.
#pragma once

// ---------------------------------------------------------------- windows and dialogs
#define ID_MAINWND 400
#define ID_SETTINGSWND 401
#define ID_LISTBOX 402
#define ID_PATHLABEL 403
#define ID_PATHFIELD 404
#define ID_POPUPMENU 405
#define IDD_PRODUCTINFO 406
#define IDD_PROFILEPATH 407
#define IDD_PROGRAM 408
#define ID_NOTEBOOK 410
#define IDD_TIMER 490
#define IDD_OPTIONS 500
#define IDD_COMPRESS 510

// ---------------------------------------------------------------- commands
#define IDM_SETTINGS 410
#define IDM_BITMAP 411
#define IDM_REFRESH 412
#define IDM_SELECT 413
#define IDM_DELETE 414
#define IDM_RANDOM 415
#define IDM_LOCKUP 417
// IDM_LOCKUP_NOTICE (418), the hook library's notice, is in interface/tamhook.h.
#define IDM_HELP 420
#define IDM_HELP_GENERAL 421
#define IDM_HELP_USING 422
#define IDM_PRODUCT_INFO 423

// ---------------------------------------------------------------- product information
#define ID_LOGO 430
#define ID_LOGOAREA 431
#define ID_VERSION 432
#define ID_LOGO_TIMER 24

// ---------------------------------------------------------------- message boxes (their window ids)
#define IDMB_DELETE_CONFIRM 440
#define IDMB_DELETE_ERROR 441
#define IDMB_PM_ERROR 442
#define IDMB_HELP_ERROR 443
#define IDMB_DECOMPRESS_ERROR 444
#define IDMB_COPY_ERROR 445
#define IDMB_DESKTOP_ERROR 446
#define IDMB_DESKTOP_NAME 447

// ---------------------------------------------------------------- help tables
#define ID_HELPTABLE 450
#define ID_HELPSUB_MAIN 451
#define ID_HELPSUB_PRODUCTINFO 452
#define ID_HELPSUB_SETTINGS 453
#define ID_HELPSUB_MSGBOX 454
#define IDH_GENERAL_HELP 462
#define IDH_USING_HELP 463

// ---------------------------------------------------------------- settings controls
#define ID_PROFILEPATH 480
#define ID_WORKPLACE 481
#define ID_DESKTOPNAME 482
#define ID_TARGET 483
#define ID_PROGRAM_DEFAULT 484
#define ID_PAGEHELP 485
#define ID_TIMED 491
#define ID_NOTIMED 492
#define ID_TIMEOUT 493
#define ID_TIMER_DEFAULT 494
#define ID_AT_LOCKUP 501
#define ID_AT_STARTUP 502
#define ID_SHUFFLE 503
#define ID_LOG 504
#define ID_ONLY_ON_LOCKUP 505
#define ID_OPTIONS_DEFAULT 506
#define ID_DECOMP_NONE 511
#define ID_DECOMP_PKUNZIP2 512
#define ID_DECOMP_UNSQZ2 513
#define ID_DECOMP_AUTO 514
#define ID_COMPRESS_DEFAULT 515

// The stand-alone build's Default buttons of the Options and Compress pages.
#define ID_SA_OPTIONS_DEFAULT 505
#define ID_SA_COMPRESS_DEFAULT 514

// ---------------------------------------------------------------- timers
#define ID_TIMER 322

// ---------------------------------------------------------------- option bits of flOptions
#define OPT_RANDOM_AT_LOCKUP 0x01
#define OPT_RANDOM_AT_STARTUP 0x02
#define OPT_SHUFFLE 0x04
#define OPT_LOG 0x08
#define OPT_ONLY_ON_LOCKUP 0x10

// ---------------------------------------------------------------- private messages
#define UM_INITCLIENT 4097
// Sent to the main client with a bitmap's name (mp2, a PSZ): that item of
// the list is selected and installed. TRUE when the list holds it.
#define UM_SELECTBITMAP 4098

// ---------------------------------------------------------------- the state record
#define CCHMAXPATH_TAMRIND 128
#define CCHPROFILEPATH 80
#define CB_USERPROFILE 528
// A selected bitmap's path: the whole directory part of the search
// pattern and the whole file name.
#define CCHSELECTEDPATH (CCHMAXPATH_TAMRIND + 256)
#define CPAGES_MAX 8

#ifdef __cplusplus
#include <cstddef>

#include "os2.h"

// The stored settings block, UserProfile, and the table of its fields.
#include "StoredBlock.h"

// One entry of the settings notebook's page table.
struct PageEntry {
    ULONG ulPageId;
    PFNWP pfnDlgProc;
    USHORT idDlg;
};

// The program's state: the stored block first, read into and written from
// there in place, then the fields of the run.
struct AppState : UserProfile {
    HINI hini;  // the program's own profile, open while it runs
    CHAR szProfilePath[CCHPROFILEPATH];
#ifndef TAMRIND_STANDALONE
    CHAR szDesktopTitle[CCHMAXPATH_TAMRIND];
#endif
    CHAR szDefaultProfilePath[CCHPROFILEPATH];
#ifdef TAMRIND_STANDALONE
    CHAR szDefaultDesktopName[CCHMAXPATH_TAMRIND];
#endif
    CHAR szDefaultWorkplace[CCHMAXPATH_TAMRIND];
    CHAR szDefaultTarget[CCHMAXPATH_TAMRIND];
    ULONG fFirstRun;
    CHAR chBootDrive;  // the letter of the default paths
    HWND hwndHelp;
    HWND hwndClient;
    ULONG cMinutesLeft;
    PFNWP pfnOldListBoxProc;
#ifndef TAMRIND_STANDALONE
    PageEntry aPages[CPAGES_MAX];
#endif
    HWND hwndPopupMenu;      // the pop-up menu, loaded once and reused
    HWND hwndSettingsFrame;  // the settings window while it is open
    UserProfile upAsRead;    // the stored block as it was read at the start
    ULONG cProfileChanges;   // the profile's changes by others when it was read
};

// The state record of a window or dialog of the program: its QWL_USER word.
inline AppState* StateOf(HWND hwnd) { return (AppState*)WinQueryWindowPtr(hwnd, QWL_USER); }

// ---------------------------------------------------------------- operations
// shell
extern void* (*pfnAllocAppState)(size_t cb);  // calloc; tests replace it to make allocation fail
int TamrindMain(int argc, char** argv);
// The switches that act on the Tamrind already running on the system
// (/NEXT, /SELECT NAME, /REFRESH, /LOCKUP, /QUIT, any letter case): when
// the first argument is one of them, it is carried out and *pfHandled set;
// the result is the program's exit status (RC_REMOTE_...).
int RunRemoteSwitch(int argc, char** argv, BOOL* pfHandled);
#define RC_REMOTE_DONE 0
#define RC_REMOTE_USAGE 1
#define RC_REMOTE_NOT_RUNNING 2
#define RC_REMOTE_NOT_LISTED 3
#define RC_REMOTE_UNREACHABLE 4
// Says what the running program takes from those switches, before its
// windows exist, so that a switch sent while it starts hears so.
BOOL AcceptRemoteSwitches(void);
BOOL InitHelp(AppState* pAppState);
BOOL PlaceWindow(HWND hwndFrame, PCSZ pszKey, BOOL fRestore);
BOOL LoadUserProfile(AppState* pAppState);
BOOL SaveUserProfile(AppState* pAppState);
MRESULT EXPENTRY MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL MainCreate(HWND hwnd, AppState* pAppState);
// Places the path field and the list in a client of the size in mp2 (as WM_SIZE gives it).
void LayOutControls(HWND hwnd, MPARAM mp2);
BOOL MainCommand(HWND hwnd, USHORT idCommand, MPARAM mp2);
MRESULT EXPENTRY ListBoxSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG ReportPMError(PCSZ pszWhere, PCSZ pszWhat);
ULONG ReportHelpError(HWND hwndOwner, ULONG ulError);
MRESULT EXPENTRY ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// bitmaps
BOOL RefreshBitmapList(HWND hwndClient);
// PM's wait pointer over long work (a refresh, an installation with its
// unpacking): ShowWaitPointer gives the pointer it replaced, which
// RestorePointer puts back when the work is done.
HPOINTER ShowWaitPointer(void);
void RestorePointer(HPOINTER hptrOld);
BOOL QuerySelectedBitmapPath(HWND hwndClient, PSZ pszPath, ULONG cchPath, LONG* piItem);
BOOL InstallSelectedBitmap(HWND hwndClient);
// What an unpacking left behind: the program's own directory for it, and
// whether an unpacking was tried and failed.
struct UnpackedBitmap {
    BOOL fFailed;
    CHAR szDir[CCHSELECTEDPATH];
};
BOOL UnpackBitmap(HWND hwndOwner, USHORT idDecompressor, PSZ pszPath, ULONG cchPath, UnpackedBitmap* pUnpacked);
void RemoveUnpackedBitmap(const UnpackedBitmap* pUnpacked);
LONG RunCommand(PCSZ pszCommandLine);
void SeedRandom(ULONG ulSeed);
ULONG DrawRandom();
BOOL SelectRandomBitmap(HWND hwndClient);
BOOL DeleteSelectedBitmap(HWND hwndClient);
// desktop
BOOL QueryDesktopTitle(AppState* pAppState);
/* The scan behind it: the first desktop node record of a handle block whose
   handle is the two bytes abHandle; its title into szTitle. */
BOOL FindDesktopTitle(const BYTE* pbBlock, ULONG cbBlock, const BYTE abHandle[2], CHAR szTitle[CCHMAXPATH_TAMRIND]);
// settings
BOOL OpenSettingsWindow(AppState* pAppState);
MRESULT EXPENTRY SettingsWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ProgramDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY TimerDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY OptionsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY CompressDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------- what differs between the builds
// The program is built twice from these sources: the full build and the
// stand-alone build (docs/standalone.md). What the two do differently lives
// in two pairs of files, one file of each pair per build, picked by
// shell/CMakeLists.txt: shell/BuildFull.cpp and shell/BuildStandalone.cpp
// (the values of kBuild and the functions below), settings/NotebookFull.cpp
// and settings/NotebookStandalone.cpp (the settings window's frame and
// notebook, declared in settings/Notebook.h). Besides them only the run-time fields of AppState after the
// stored block and the version below depend on the build.

// A row of the main window's command table.
struct Command {
    USHORT idCommand;
    void (*pfnCommand)(HWND hwnd, MPARAM mp2);
};

// A text the user types on the Program page: its entry field, the field of
// the state record that holds it, and the field and text of its default.
struct TypedField {
    USHORT idControl;
    CHAR (AppState::*pachValue)[CCHMAXPATH_TAMRIND];
    CHAR (AppState::*pachDefault)[CCHMAXPATH_TAMRIND];
    PCSZ pszDefault;
};

struct BuildDifferences {
    ULONG msgSetUpClient;            // the message on which a client window sets itself up
    const Command* paCommands;       // the build's own rows of the command table, closed by a zero row
    const TypedField* pDesktopName;  // the typed desktop title, or nullptr when it is carried unread
    BOOL fOnlyOnLockup;              // OPT_ONLY_ON_LOCKUP is offered and acted on (else kept as stored)
    BOOL fAutoDecompress;            // ID_DECOMP_AUTO picks the unpacking program by the extension
    BOOL fFailedUnpackingEnds;       // a failed unpacking ends the installation
    USHORT idOptionsDefault;         // the Options page's Default button
    USHORT idLastDecompressor;       // the Compress page's last radio button
    USHORT idCompressDefault;        // the Compress page's Default button
};
extern const BuildDifferences kBuild;

// The state record of a client window receiving kBuild.msgSetUpClient.
AppState* SetUpState(HWND hwndClient, MPARAM mp1);
// The main frame and its client, set up before this returns; NULLHANDLE when
// the frame cannot be made.
HWND CreateMainFrame(AppState* pAppState, ULONG* pflCreate, HWND* phwndClient);
// The steps of the main window's set-up that differ, in the order it runs them.
void SetUpDesktopTitle(HWND hwndClient, AppState* pAppState);
void TitleMainFrame(HWND hwndFrame);
void PlaceNewControls(HWND hwndClient);
// Around the message loop: TRUE before it, FALSE after it.
void WatchLockups(HWND hwndClient, BOOL fWatch);
// The title that names the desktop in every background request.
PCSZ DesktopTitle(const AppState* pAppState);
// Places a dialog in the middle of another window.
void CenterWindow(HWND hwnd, HWND hwndOther);

// The version shown by the product information dialog.
#ifdef TAMRIND_STANDALONE
#define TAMRIND_VERSION "1.14"
#else
#define TAMRIND_VERSION "1.20"
#endif
#endif  // __cplusplus
