// TAMHOOK: sets a system-wide lockup hook for the program and posts it a
// notice at every lockup of the system.
//
// The library's data is plain static storage of the loaded library, one
// instance per process. The system's lockup reaches every process on the
// prefix, and each calls the hooks set in it, so the notice goes to the
// program that set the hook in whichever process it runs. There is no
// initialisation or termination code: loading or freeing the library runs
// nothing.
#include <os2.h>

// The export and the notice, shared with the program.
#include "tamhook.h"

// The module description, kept in the library as an ELF note (owner
// "TAMHOOK", type 1), where `readelf -n` shows it.
asm(".pushsection .note.tamhook.description,\"a\",@note\n"
    ".balign 4\n"
    ".long 8\n"   // owner name size, NUL included
    ".long 22\n"  // description size, NUL included
    ".long 1\n"
    ".asciz \"TAMHOOK\"\n"
    ".balign 4\n"
    ".asciz \"Tamrind DLL Functions\"\n"
    ".balign 4\n"
    ".popsection\n");

static const CHAR szModuleName[] = "TAMHOOK";
static HMODULE hmodHook = NULLHANDLE;  // obtained once, never freed
static HWND hwndNotify = NULLHANDLE;   // where lockup notices go

// Called by the system at every lockup, with an anchor block and the lockup
// frame; both are of no interest here.
static BOOL EXPENTRY LockupHookProc(HAB hab, HWND hwndLocalLockupFrame) {
    (void)hab;
    (void)hwndLocalLockupFrame;
    return WinPostMsg(hwndNotify, WM_COMMAND, MPFROMLONG(IDM_LOCKUP_NOTICE), MPVOID);
}

extern "C" BOOL EXPENTRY WPSHook(HWND hwnd, BOOL fInstall) {
    HAB hab;

    if (hmodHook == NULLHANDLE) {
        if (DosLoadModule(NULL, 0, szModuleName, &hmodHook) != 0) {
            hmodHook = NULLHANDLE;
            return FALSE;
        }
    }
    hwndNotify = hwnd;
    hab = WinQueryAnchorBlock(hwnd);
    // A null message queue makes the hook system-wide, which is why the
    // module handle must be given.
    if (fInstall) return WinSetHook(hab, NULLHANDLE, HK_LOCKUP, (PFN)LockupHookProc, hmodHook);
    return WinReleaseHook(hab, NULLHANDLE, HK_LOCKUP, (PFN)LockupHookProc, hmodHook);
}
