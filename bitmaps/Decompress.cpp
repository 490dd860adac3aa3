// Unpacking compressed bitmaps through external programs started by the
// command processor, into a directory of the program's own.

#include <cstdio>
#include <cstring>

#include "tamrind.h"

namespace {

struct Decompressor {
    USHORT idSetting;
    PCSZ pszProgram;
    PCSZ pszFormat;  // archive path, then target directory, each quoted
};

const Decompressor aDecompressors[] = {
    {ID_DECOMP_PKUNZIP2, "PKUNZIP2", "PKUNZIP2 -o \"%s\" \"%s\""},
    {ID_DECOMP_UNSQZ2, "UNSQZ2", "UNSQZ2 \"%s\" \"%s\" /r/x"},
    {0, nullptr, nullptr},
};

const Decompressor* FindDecompressor(USHORT idSetting) {
    for (const Decompressor* p = aDecompressors; p->pszProgram; ++p)
        if (p->idSetting == idSetting) return p;
    return nullptr;
}

// The setting in force for this path, or 0 when nothing is to be unpacked.
USHORT ChooseSetting(USHORT idDecompressor, PCSZ pszPath) {
    const char* pszDot = std::strrchr(pszPath, '.');
    if (!pszDot) return 0;
    if (idDecompressor == ID_DECOMP_PKUNZIP2 || idDecompressor == ID_DECOMP_UNSQZ2) return idDecompressor;
    if (kBuild.fAutoDecompress && idDecompressor == ID_DECOMP_AUTO) {
        // Exact and case-sensitive over the whole extension.
        if (std::strcmp(pszDot + 1, "ZIP") == 0) return ID_DECOMP_PKUNZIP2;
        if (std::strcmp(pszDot + 1, "RAM") == 0) return ID_DECOMP_UNSQZ2;
    }
    return 0;
}

// The command processor reads the line: a name that quoting cannot carry
// safely is refused before any program starts.
BOOL IsSafeForCommandLine(PCSZ psz) {
    for (; *psz; ++psz) {
        const unsigned char ch = (unsigned char)*psz;
        if (ch < 0x20 || ch == 0x7F || ch == '"' || ch == '%') return FALSE;
    }
    return TRUE;
}

void ShowDecompressError(HWND hwndOwner, LONG lStatus, PCSZ pszPath, PCSZ pszProgram) {
    CHAR szText[CCHSELECTEDPATH + 80];
    std::snprintf(szText, sizeof szText, "Error RC %i de-compressing %s with %s", (int)lStatus, pszPath, pszProgram);
    WinMessageBox(HWND_DESKTOP, hwndOwner, szText, "De-Compress Bitmap - Error", IDMB_DECOMPRESS_ERROR,
                  MB_OK | MB_ICONEXCLAMATION | MB_HELP);
}

BOOL IsFolder(PCSZ pszPath) {
    FILESTATUS3 fs3{};
    return DosQueryPathInfo(pszPath, FIL_STANDARD, &fs3, sizeof fs3) == NO_ERROR && (fs3.attrFile & FILE_DIRECTORY);
}

// A fresh directory for one unpacking, under TMP (or TEMP) of the
// environment when that names a folder, else under \OS2\TEMP on the boot
// drive.
BOOL CreateUnpackDirectory(PSZ pszDir, ULONG cchDir) {
    PCSZ pszBase = nullptr;
    if (DosScanEnv("TMP", &pszBase) != NO_ERROR && DosScanEnv("TEMP", &pszBase) != NO_ERROR) pszBase = nullptr;
    CHAR szBase[CCHMAXPATH_TAMRIND];
    if (pszBase && *pszBase && IsFolder(pszBase)) {
        std::snprintf(szBase, sizeof szBase, "%s", pszBase);
    } else {
        ULONG ulBootDrive = 3;
        DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &ulBootDrive, sizeof ulBootDrive);
        std::snprintf(szBase, sizeof szBase, "%c:\\OS2\\TEMP", (char)(64 + ulBootDrive));
        DosCreateDir(szBase, nullptr);
    }
    const size_t cchBase = std::strlen(szBase);
    if (cchBase && (szBase[cchBase - 1] == '\\' || szBase[cchBase - 1] == '/')) szBase[cchBase - 1] = '\0';
    static ULONG s_ulCounter = 0;
    PPIB ppib = nullptr;
    DosGetInfoBlocks(nullptr, &ppib);
    for (int iTry = 0; iTry < 100; ++iTry) {
        std::snprintf(pszDir, cchDir, "%s\\TAMR%05u.%03u\\", szBase, (unsigned)(ppib->pib_ulpid % 100000),
                      (unsigned)(++s_ulCounter % 1000));
        CHAR szCreate[CCHSELECTEDPATH];
        std::snprintf(szCreate, sizeof szCreate, "%.*s", (int)(std::strlen(pszDir) - 1), pszDir);
        if (DosCreateDir(szCreate, nullptr) == NO_ERROR) return TRUE;
    }
    return FALSE;
}

// Removes a folder with everything the program wrote into it, sub-folders
// and read-only files too. A folder is entered only when it refuses to go
// because it is not empty: a link to a folder elsewhere is not a folder to
// DosDeleteDir, so nothing outside is ever touched.
void RemoveTree(PCSZ pszDir, int cDepth) {
    if (DosDeleteDir(pszDir) != ERROR_ACCESS_DENIED || cDepth > 32) return;
    CHAR szPattern[CCHSELECTEDPATH + 8];
    std::snprintf(szPattern, sizeof szPattern, "%s\\*", pszDir);
    HDIR hdir = HDIR_CREATE;
    FILEFINDBUF3 ffb{};
    ULONG cFound = 1;
    APIRET rc = DosFindFirst(szPattern, &hdir,
                             FILE_NORMAL | FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED | FILE_DIRECTORY,
                             &ffb, sizeof ffb, &cFound, FIL_STANDARD);
    while (rc == NO_ERROR) {
        CHAR szEntry[CCHSELECTEDPATH + CCHMAXPATHCOMP];
        std::snprintf(szEntry, sizeof szEntry, "%s\\%s", pszDir, ffb.achName);
        if (ffb.attrFile & FILE_DIRECTORY) {
            RemoveTree(szEntry, cDepth + 1);
        } else {
            if (ffb.attrFile & FILE_READONLY) {
                FILESTATUS3 fs3{};  // all dates zero: the times stay as they are
                fs3.attrFile = ffb.attrFile & ~FILE_READONLY;
                DosSetPathInfo(szEntry, FIL_STANDARD, &fs3, sizeof fs3, 0);
            }
            DosDelete(szEntry);
        }
        cFound = 1;
        rc = DosFindNext(hdir, &ffb, sizeof ffb, &cFound);
    }
    DosFindClose(hdir);
    DosDeleteDir(pszDir);
}

void RemoveUnpackDirectory(PCSZ pszDir) {
    CHAR szDir[CCHSELECTEDPATH];
    std::snprintf(szDir, sizeof szDir, "%.*s", (int)(std::strlen(pszDir) - 1), pszDir);
    RemoveTree(szDir, 0);
}

}  // namespace

LONG RunCommand(PCSZ pszCommandLine) {
    CHAR szProcessor[CCHSELECTEDPATH] = "";
    PCSZ pszComspec = nullptr;
    BOOL fFound = FALSE;
    if (DosScanEnv("COMSPEC", &pszComspec) == NO_ERROR && pszComspec && *pszComspec) {
        // Only a file that exists and is not a directory will do.
        HDIR hdir = HDIR_CREATE;
        FILEFINDBUF3 ffb{};
        ULONG cFound = 1;
        if (DosFindFirst(pszComspec, &hdir, FILE_NORMAL | FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED,
                         &ffb, sizeof ffb, &cFound, FIL_STANDARD) == NO_ERROR) {
            std::snprintf(szProcessor, sizeof szProcessor, "%s", pszComspec);
            fFound = TRUE;
        }
        DosFindClose(hdir);
    }
    if (!fFound && DosSearchPath(SEARCH_CUR_DIRECTORY | SEARCH_ENVIRONMENT, "PATH", "CMD.EXE", (PBYTE)szProcessor,
                                 sizeof szProcessor) != NO_ERROR)
        return -1;

    // Arguments: the processor's name, then "/c " and the command line, each
    // ended by a zero, the whole ended by a second zero.
    CHAR achArgs[2 * CCHSELECTEDPATH + 3 * CCHSELECTEDPATH];
    const int cchName = std::snprintf(achArgs, sizeof achArgs, "%s", szProcessor);
    const int cchLine = std::snprintf(achArgs + cchName + 1, sizeof achArgs - cchName - 2, "/c %s", pszCommandLine);
    if (cchName < 0 || cchLine < 0 || (size_t)(cchName + cchLine + 3) > sizeof achArgs) return -1;
    achArgs[cchName + 1 + cchLine + 1] = '\0';

    CHAR szFailName[CCHMAXPATH_TAMRIND] = "";
    RESULTCODES res{};
    if (DosExecPgm(szFailName, sizeof szFailName, EXEC_SYNC, achArgs, nullptr, &res, szProcessor) != NO_ERROR)
        return -1;
    if (res.codeTerminate != TC_EXIT) return 99;
    return (LONG)res.codeResult;
}

BOOL UnpackBitmap(HWND hwndOwner, USHORT idDecompressor, PSZ pszPath, ULONG cchPath, UnpackedBitmap* pUnpacked) {
    *pUnpacked = UnpackedBitmap{};
    const USHORT idSetting = ChooseSetting(idDecompressor, pszPath);
    const Decompressor* pDecompressor = FindDecompressor(idSetting);
    if (!pDecompressor) return FALSE;

    if (!IsSafeForCommandLine(pszPath)) {
        ShowDecompressError(hwndOwner, ERROR_INVALID_NAME, pszPath, pDecompressor->pszProgram);
        pUnpacked->fFailed = TRUE;
        return FALSE;
    }
    if (!CreateUnpackDirectory(pUnpacked->szDir, sizeof pUnpacked->szDir)) {
        ShowDecompressError(hwndOwner, ERROR_PATH_NOT_FOUND, pszPath, pDecompressor->pszProgram);
        pUnpacked->fFailed = TRUE;
        return FALSE;
    }

    CHAR szCommand[3 * CCHSELECTEDPATH];
    std::snprintf(szCommand, sizeof szCommand, pDecompressor->pszFormat, pszPath, pUnpacked->szDir);
    const LONG lStatus = RunCommand(szCommand);
    if (lStatus != 0) {
        ShowDecompressError(hwndOwner, lStatus, pszPath, pDecompressor->pszProgram);
        RemoveUnpackDirectory(pUnpacked->szDir);
        pUnpacked->fFailed = TRUE;
        return FALSE;
    }

    // The archive holds the bitmap under its own base name with the extension
    // BMP. The name is taken out of the path before the path is rewritten.
    const char* pszName = std::strrchr(pszPath, '\\');
    pszName = pszName ? pszName + 1 : pszPath;
    const char* pszDot = std::strrchr(pszName, '.');
    CHAR szBase[CCHSELECTEDPATH];
    std::snprintf(szBase, sizeof szBase, "%.*s", pszDot ? (int)(pszDot - pszName) : (int)std::strlen(pszName), pszName);
    const int cch = std::snprintf(pszPath, cchPath, "%s%s.BMP", pUnpacked->szDir, szBase);
    if (cch < 0 || (ULONG)cch >= cchPath) {
        RemoveUnpackDirectory(pUnpacked->szDir);
        pUnpacked->fFailed = TRUE;
        return FALSE;
    }
    return TRUE;
}

void RemoveUnpackedBitmap(const UnpackedBitmap* pUnpacked) {
    if (pUnpacked->szDir[0]) RemoveUnpackDirectory(pUnpacked->szDir);
}
