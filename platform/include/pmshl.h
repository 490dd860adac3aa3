// Profiles: the user and system profiles and profile files of a program's
// own, in the OS/2 binary INI format.
#pragma once

#include "os2def.h"

// The two system profiles. HINI_PROFILE reads the user profile and then the
// system profile, and writes to the user profile.
#define HINI_PROFILE ((HINI)0)
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)
#define HINI_USER HINI_USERPROFILE
#define HINI_SYSTEM HINI_SYSTEMPROFILE

// What a failed profile call leaves for WinGetLastError (severity error):
// the profile file cannot be opened, created, read or written; or a
// parameter is not valid (an unknown or closed handle, a missing name, a
// name or value too long, an application or key that is not there).
#define PMERR_OPENING_INI_FILE 0x1301
#define PMERR_INVALID_PARM 0x1303

// Opens (creating it when it does not exist) the profile file at an OS/2
// path. NULLHANDLE when the file cannot be read or is damaged; a damaged
// file is left as it is.
PMAPI HINI APIENTRY PrfOpenProfile(HAB hab, PCSZ pszFileName);
PMAPI BOOL APIENTRY PrfCloseProfile(HINI hini);

// A NULL application enumerates the application names, a NULL key the key
// names of the application: each name with its zero, and one more zero at
// the end.
PMAPI BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength);
PMAPI BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
PMAPI ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                                           ULONG cchBufferMax);
PMAPI LONG APIENTRY PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);

// NULL data deletes the key; a NULL key deletes the whole application.
PMAPI BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen);
PMAPI BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);

// The platform's own: how often the file behind hini was found changed by
// another process (made, replaced or removed) since this process first read
// it; it looks at the file first (one stat). A program that keeps what it
// read asks this to learn, without reading the file, whether what it
// would write back may be stale.
PMAPI BOOL APIENTRY PmQueryProfileChanges(HINI hini, PULONG pcChanges);
