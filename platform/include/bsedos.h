// Base services: drives and paths, directory search, files, date and time,
// system values, modules, programs and the environment.
#pragma once

#include "os2def.h"

// ---------------------------------------------------------------- return codes
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DATA 13
#define ERROR_INVALID_DRIVE 15
#define ERROR_CURRENT_DIRECTORY 16
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_NOT_READY 21
#define ERROR_SEEK 25
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_HANDLE_EOF 38
#define ERROR_HANDLE_DISK_FULL 39
#define ERROR_NOT_SUPPORTED 50
#define ERROR_FILE_EXISTS 80
#define ERROR_CANNOT_MAKE 82
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INTERRUPT 95
#define ERROR_DEVICE_IN_USE 99
#define ERROR_BROKEN_PIPE 109
#define ERROR_OPEN_FAILED 110
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_NO_MORE_SEARCH_HANDLES 113
#define ERROR_INVALID_TARGET_HANDLE 114
#define ERROR_INVALID_LEVEL 124
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_BAD_PATHNAME 161
#define ERROR_BUSY 170
#define ERROR_INVALID_ORDINAL 182
#define ERROR_ALREADY_EXISTS 183
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_META_EXPANSION_TOO_LONG 208
#define ERROR_ENVVAR_NOT_FOUND 203
#define ERROR_NO_DATA 232
#define ERROR_CPLIST_TOO_SMALL 473
#define ERROR_TIMEOUT 640

// ---------------------------------------------------------------- limits
#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

// ---------------------------------------------------------------- system values
#define QSV_MAX_PATH_LENGTH 1
#define QSV_MAX_TEXT_SESSIONS 2
#define QSV_MAX_PM_SESSIONS 3
#define QSV_MAX_VDM_SESSIONS 4
#define QSV_BOOT_DRIVE 5
#define QSV_DYN_PRI_VARIATION 6
#define QSV_MAX_WAIT 7
#define QSV_MIN_SLICE 8
#define QSV_MAX_SLICE 9
#define QSV_PAGE_SIZE 10
#define QSV_VERSION_MAJOR 11
#define QSV_VERSION_MINOR 12
#define QSV_VERSION_REVISION 13
#define QSV_MS_COUNT 14
#define QSV_TIME_LOW 15
#define QSV_TIME_HIGH 16
#define QSV_TOTPHYSMEM 17
#define QSV_TOTRESMEM 18
#define QSV_TOTAVAILMEM 19
#define QSV_MAXPRMEM 20
#define QSV_MAXSHMEM 21
#define QSV_TIMER_INTERVAL 22
#define QSV_MAX_COMP_LENGTH 23
#define QSV_FOREGROUND_FS_SESSION 24
#define QSV_FOREGROUND_PROCESS 25
#define QSV_MAX QSV_FOREGROUND_PROCESS

PMAPI APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

// ---------------------------------------------------------------- process and thread information
struct TIB2 {
    ULONG tib2_ultid;  // the thread's ordinal in its process, 1 for the first
    ULONG tib2_ulpri;
    ULONG tib2_version;
    USHORT tib2_usMCCount;
    USHORT tib2_fMCForceFlag;
};
using PTIB2 = TIB2*;

struct TIB {
    PVOID tib_pexchain;
    PVOID tib_pstack;
    PVOID tib_pstacklimit;
    PTIB2 tib_ptib2;
    ULONG tib_version;
    ULONG tib_ordinal;
};
using PTIB = TIB*;

struct PIB {
    ULONG pib_ulpid;   // process id
    ULONG pib_ulppid;  // parent's process id
    ULONG pib_hmte;    // the program's module handle
    PCHAR pib_pchcmd;  // program name, its zero, the arguments, two zeros
    PCHAR pib_pchenv;  // NAME=VALUE strings, each with its zero, one more zero
    ULONG pib_flstatus;
    ULONG pib_ultype;  // 2 a windowed text program, 3 a PM program
};
using PPIB = PIB*;

// The calling thread's and process's information blocks; the pointers stay
// valid for the life of the thread and the process. Either may be null.
PMAPI APIRET APIENTRY DosGetInfoBlocks(PTIB* pptib, PPIB* pppib);

// ---------------------------------------------------------------- code pages
// arCP receives the process code page, then the prepared ones; *pcCP the
// bytes written.
PMAPI APIRET APIENTRY DosQueryCp(ULONG cb, PULONG arCP, PULONG pcCP);

// ---------------------------------------------------------------- date and time
struct DATETIME {
    UCHAR hours;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR hundredths;
    UCHAR day;
    UCHAR month;
    USHORT year;
    SHORT timezone;  // minutes west of UTC; -1 when not known
    UCHAR weekday;   // 0 = Sunday
};
using PDATETIME = DATETIME*;

PMAPI APIRET APIENTRY DosGetDateTime(PDATETIME pdt);
PMAPI APIRET APIENTRY DosSleep(ULONG msec);

// ---------------------------------------------------------------- modules
PMAPI APIRET APIENTRY DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod);
PMAPI APIRET APIENTRY DosFreeModule(HMODULE hmod);
PMAPI APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModName, PHMODULE phmod);
PMAPI APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);

// ---------------------------------------------------------------- file attributes
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020
// Must-have bits of a search attribute: the same bits shifted into the high byte.
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)

// ---------------------------------------------------------------- directory search
#define HDIR_SYSTEM 1
#define HDIR_CREATE ((HDIR)-1)
#define FIL_STANDARD 1
#define FIL_QUERYEASIZE 2

struct FDATE {
    USHORT day : 5;
    USHORT month : 4;
    USHORT year : 7;  // years since 1980
};
struct FTIME {
    USHORT twosecs : 5;
    USHORT minutes : 6;
    USHORT hours : 5;
};

struct FILEFINDBUF3 {
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    UCHAR cchName;
    CHAR achName[CCHMAXPATHCOMP];
};
using PFILEFINDBUF3 = FILEFINDBUF3*;
using PHDIR = HDIR*;

PMAPI APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                                   PULONG pcFileNames, ULONG ulInfoLevel);
PMAPI APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
PMAPI APIRET APIENTRY DosFindClose(HDIR hDir);

// ---------------------------------------------------------------- files
#define DCPY_EXISTING 0x0001
#define DCPY_APPEND 0x0002
#define DCPY_FAILEAS 0x0004

// DosOpen open flags (what to do when the file exists / does not exist).
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

// DosOpen open mode.
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_NO_LOCALITY 0x0000
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_RANDOMSEQUENTIAL 0x0300
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000
#define OPEN_FLAGS_DASD 0x8000

// Actions reported by DosOpen.
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

// DosSetFilePtr origins.
#define FILE_BEGIN 0x0000
#define FILE_CURRENT 0x0001
#define FILE_END 0x0002

struct EAOP2;
using PEAOP2 = EAOP2*;
using PHFILE = HFILE*;

PMAPI APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                              ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
PMAPI APIRET APIENTRY DosClose(HFILE hFile);
PMAPI APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
PMAPI APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
PMAPI APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
PMAPI APIRET APIENTRY DosResetBuffer(HFILE hFile);
PMAPI APIRET APIENTRY DosCopy(PCSZ pszSource, PCSZ pszTarget, ULONG option);
PMAPI APIRET APIENTRY DosDelete(PCSZ pszFile);

// ---------------------------------------------------------------- programs
#define EXEC_SYNC 0
#define EXEC_ASYNC 1
#define EXEC_ASYNCRESULT 2
#define EXEC_TRACE 3
#define EXEC_BACKGROUND 4

// How a program ended (RESULTCODES.codeTerminate).
#define TC_EXIT 0
#define TC_HARDERROR 1
#define TC_TRAP 2
#define TC_KILLPROCESS 3
#define TC_EXCEPTION 4

struct RESULTCODES {
    ULONG codeTerminate;
    ULONG codeResult;
};
using PRESULTCODES = RESULTCODES*;

PMAPI APIRET APIENTRY DosExecPgm(PCH pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArg, PCSZ pEnv, PRESULTCODES pRes,
                                 PCSZ pName);

// DosSearchPath control flags.
#define SEARCH_PATH 0x0000
#define SEARCH_CUR_DIRECTORY 0x0001
#define SEARCH_ENVIRONMENT 0x0002
#define SEARCH_IGNORENETERRS 0x0004

PMAPI APIRET APIENTRY DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf, ULONG cbBuf);
PMAPI APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue);

// ---------------------------------------------------------------- path information
// Level FIL_STANDARD. Setting: a date and time of all zeros leaves that time
// as it is; the sizes and the directory bit are not changed.
struct FILESTATUS3 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
};
using PFILESTATUS3 = FILESTATUS3*;
#define DSPI_WRTTHRU 0x0010

PMAPI APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);
PMAPI APIRET APIENTRY DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf,
                                     ULONG flOptions);

// ---------------------------------------------------------------- directories
// Creates one directory (its parent must exist). Extended attributes for the
// new directory are not offered: peaop2 must be NULL.
PMAPI APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);
// Removes an empty directory; not the root of a drive, not the current one.
PMAPI APIRET APIENTRY DosDeleteDir(PCSZ pszDirName);

// ---------------------------------------------------------------- host text
// Text of the system (code page 437, with the "#HH" escapes of names made on
// the host) as the host's terminal reads it (UTF-8), for a message a program
// prints on its standard output or error. NO_ERROR, ERROR_INVALID_PARAMETER,
// or ERROR_BUFFER_OVERFLOW when the text and its zero do not fit in cbBuf
// (the buffer then holds as much as fits, cut before a whole character).
PMAPI APIRET APIENTRY PmTextToHost(PCSZ pszText, PCH pchBuf, ULONG cbBuf);
