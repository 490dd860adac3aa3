// Workplace Shell: objects and their setup strings, the lockup, and window
// positions kept in the user profile.
#pragma once

#include "os2def.h"

// WinCreateObject: what to do when an object with the same object id exists.
#define CO_FAILIFEXISTS 0
#define CO_REPLACEIFEXISTS 1
#define CO_UPDATEIFEXISTS 2

// The desktop's own commands (WM_COMMAND to the desktop window, the
// bottom-most child of HWND_DESKTOP).
#define WPMENUID_LOCKUP 705

// Creates an object of a class, or with CO_UPDATEIFEXISTS applies the setup
// string to the object that already has the OBJECTID= of the string.
// Setup strings are KEY=value pairs separated by ';'. Returns the object's
// handle, or NULLHANDLE when it fails.
PMAPI HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                                       ULONG ulFlags);

// Locks the system: the lockup screen covers every window until the user
// unlocks it. Every lockup calls the lockup hooks (HK_LOCKUP).
PMAPI BOOL APIENTRY WinLockupSystem(HAB hab);

// Stores a frame's position, size and state (minimised, maximised, and the
// rectangle it restores to) in the user profile under pszAppName/pszKeyName.
PMAPI BOOL APIENTRY WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);
// Applies what WinStoreWindowPos stored. FALSE when nothing is stored under
// that application and key, or the stored value is damaged.
PMAPI BOOL APIENTRY WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);
