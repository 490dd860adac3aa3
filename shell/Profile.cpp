// The stored settings: default paths on the boot drive, the profile path (with
// the profile path dialog at the first start), and the 528-byte block read
// from and written to the program's own profile. Another process on the
// same profile (a second instance) may store the block while this one runs:
// the block written at the end then carries only the fields this process
// changed since it read them, and the others as they are stored now.
#include <cstdio>
#include <cstring>

#include "tamrind.h"

namespace {

PCSZ const kAppProfile = "Tamrind:Profile";
PCSZ const kKeyProfilePath = "Profile Path Information";
PCSZ const kAppTamrind = "Tamrind";
PCSZ const kKeyUserProfile = "User Profile Information";

void CopyString(PSZ pszDest, size_t cbDest, PCSZ pszSource) { std::snprintf(pszDest, cbDest, "%s", pszSource); }

// The block comes from a file anyone can change: a string field without a
// terminator within its capacity is terminated at its last byte, and a timeout
// the one-minute countdown cannot use falls back to the default.
void MendStoredBlock(AppState* pAppState) {
    // A build without a typed desktop title carries it unread and unchanged.
    const TypedField* pName = kBuild.pDesktopName;
    PSZ apszFields[] = {pAppState->szFileSpec, pAppState->szWorkplace, pAppState->szTarget,
                        pName ? pAppState->*pName->pachValue : nullptr};
    for (PSZ psz : apszFields)
        if (psz && !std::memchr(psz, '\0', CCHMAXPATH_TAMRIND)) psz[CCHMAXPATH_TAMRIND - 1] = '\0';
    if (pAppState->cTimeoutMinutes < 1 || pAppState->cTimeoutMinutes > 60) pAppState->cTimeoutMinutes = 15;
}

void SetDefaultPaths(AppState* pAppState) {
    CopyString(pAppState->szDefaultProfilePath, sizeof pAppState->szDefaultProfilePath, "C:\\OS2\\TAMRIND.INI");
    // The typed desktop title's default is no path: the boot drive does not change it.
    if (const TypedField* pName = kBuild.pDesktopName)
        CopyString(pAppState->*pName->pachDefault, CCHMAXPATH_TAMRIND, pName->pszDefault);
    CopyString(pAppState->szDefaultWorkplace, sizeof pAppState->szDefaultWorkplace, "C:\\");
    CopyString(pAppState->szDefaultTarget, sizeof pAppState->szDefaultTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");

    ULONG ulBootDrive = 0;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &ulBootDrive, sizeof ulBootDrive) == NO_ERROR &&
        ulBootDrive >= 1 && ulBootDrive <= 26) {
        const CHAR chDrive = (CHAR)(64 + ulBootDrive);
        pAppState->szDefaultProfilePath[0] = chDrive;
        pAppState->szDefaultWorkplace[0] = chDrive;
        pAppState->szDefaultTarget[0] = chDrive;
    }
}

void QueryProfilePath(AppState* pAppState) {
    const ULONG cch = PrfQueryProfileString(HINI_USERPROFILE, kAppProfile, kKeyProfilePath, nullptr,
                                            pAppState->szProfilePath, sizeof pAppState->szProfilePath);
    if (cch != 0) return;

    // First start: offer the default path.
    CopyString(pAppState->szProfilePath, sizeof pAppState->szProfilePath, pAppState->szDefaultProfilePath);
    pAppState->fFirstRun = 1;
    const HWND hwndFrame = WinQueryWindow(pAppState->hwndClient, QW_PARENT);
    if (WinDlgBox(HWND_DESKTOP, hwndFrame, ProgramDlgProc, NULLHANDLE, IDD_PROFILEPATH, pAppState) == DID_ERROR)
        ReportPMError("CreateMsg", "WinDlgBox");
}

void SetStoredDefaults(AppState* pAppState) {
    CopyString(pAppState->szFileSpec, sizeof pAppState->szFileSpec, "*.BMP");
    CopyString(pAppState->szWorkplace, sizeof pAppState->szWorkplace, pAppState->szDefaultWorkplace);
    CopyString(pAppState->szTarget, sizeof pAppState->szTarget, pAppState->szDefaultTarget);
    pAppState->fTimed = 0;
    pAppState->flOptions = 0;
    pAppState->cTimeoutMinutes = 15;
    pAppState->idDecompressor = ID_DECOMP_NONE;
    std::memset(pAppState->szDesktopNameV1, 0, sizeof pAppState->szDesktopNameV1);
    // The typed desktop title starts as its default, the text SetDefaultPaths gave the default field.
    if (const TypedField* pName = kBuild.pDesktopName)
        CopyString(pAppState->*pName->pachValue, CCHMAXPATH_TAMRIND, pName->pszDefault);
    pAppState->usReserved = 0;
}

// The fields of the stored block, merged one by one; flOptions bit by bit.
struct BlockField {
    size_t ib;
    size_t cb;
};
// clang-format off
const BlockField kBlockFields[] = {
    {offsetof(UserProfile, szFileSpec),      sizeof(UserProfile::szFileSpec)},
    {offsetof(UserProfile, szWorkplace),     sizeof(UserProfile::szWorkplace)},
    {offsetof(UserProfile, szTarget),        sizeof(UserProfile::szTarget)},
    {offsetof(UserProfile, fTimed),          sizeof(UserProfile::fTimed)},
    {offsetof(UserProfile, cTimeoutMinutes), sizeof(UserProfile::cTimeoutMinutes)},
    {offsetof(UserProfile, szDesktopNameV1), sizeof(UserProfile::szDesktopNameV1)},
    {offsetof(UserProfile, idDecompressor),  sizeof(UserProfile::idDecompressor)},
    {offsetof(UserProfile, usReserved),      sizeof(UserProfile::usReserved)},
    {0, 0},
};
// clang-format on

// Takes into the record the fields another process stored since the start,
// where this process left them as it read them.
void MergeStoredBlock(AppState* pAppState) {
    UserProfile upStored;
    std::memcpy(&upStored, pAppState, CB_USERPROFILE);  // a short stored block leaves the rest as it is here
    ULONG cb = CB_USERPROFILE;
    if (!PrfQueryProfileData(pAppState->hini, kAppTamrind, kKeyUserProfile, &upStored, &cb)) return;
    PBYTE const pbNow = (PBYTE)pAppState;
    const BYTE* const pbRead = (const BYTE*)&pAppState->upAsRead;
    const BYTE* const pbStored = (const BYTE*)&upStored;
    for (const BlockField* pf = kBlockFields; pf->cb != 0; ++pf)
        if (std::memcmp(pbNow + pf->ib, pbRead + pf->ib, pf->cb) == 0)
            std::memcpy(pbNow + pf->ib, pbStored + pf->ib, pf->cb);
    const ULONG flMine = pAppState->flOptions ^ pAppState->upAsRead.flOptions;
    pAppState->flOptions = (pAppState->flOptions & flMine) | (upStored.flOptions & ~flMine);
    MendStoredBlock(pAppState);
}

}  // namespace

// The caller has set hwndClient, which owns the profile path dialog.
BOOL LoadUserProfile(AppState* pAppState) {
    SetDefaultPaths(pAppState);
    QueryProfilePath(pAppState);
    pAppState->hini = PrfOpenProfile(NULLHANDLE, pAppState->szProfilePath);
    SetStoredDefaults(pAppState);

    // A profile that could not be opened leaves the defaults in force; a null
    // handle would otherwise address the system's own profiles.
    if (pAppState->hini == NULLHANDLE) return FALSE;
    ULONG cb = CB_USERPROFILE;
    PrfQueryProfileData(pAppState->hini, kAppTamrind, kKeyUserProfile, pAppState, &cb);
    MendStoredBlock(pAppState);
    std::memcpy(&pAppState->upAsRead, pAppState, CB_USERPROFILE);
    PmQueryProfileChanges(pAppState->hini, &pAppState->cProfileChanges);
    return TRUE;
}

BOOL SaveUserProfile(AppState* pAppState) {
    // A profile that could not be opened at start-up is tried once more: the
    // settings reach it if its file can be made now, and if not, the failed
    // open leaves its reason for the error box.
    if (pAppState->hini == NULLHANDLE) {
        pAppState->hini = PrfOpenProfile(NULLHANDLE, pAppState->szProfilePath);
        if (pAppState->hini == NULLHANDLE) return FALSE;
    } else {
        // Read once more only when another process changed the profile.
        ULONG cChanges = 0;
        if (PmQueryProfileChanges(pAppState->hini, &cChanges) && cChanges != pAppState->cProfileChanges)
            MergeStoredBlock(pAppState);
    }
    return PrfWriteProfileData(pAppState->hini, kAppTamrind, kKeyUserProfile, pAppState, CB_USERPROFILE);
}
