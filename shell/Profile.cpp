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

// The block comes from a file anyone can change: a text without a terminator
// within its field is terminated at its last byte, and a timeout the
// one-minute countdown cannot use falls back to its default. A build without
// a typed desktop title carries that field unread and unchanged.
void MendStoredBlock(UserProfile* pBlock) {
    PBYTE const pb = (PBYTE)pBlock;
    for (const StoredField* pf = kStoredFields; pf->pszName; ++pf) {
        const bool fText =
            pf->kind == SK_TEXT || pf->kind == SK_BOOT_PATH || (pf->kind == SK_TITLE && kBuild.pDesktopName);
        if (fText && !std::memchr(pb + pf->ib, '\0', pf->cb)) pb[pf->ib + pf->cb - 1] = '\0';
        if (pf->kind == SK_MINUTES) {
            ULONG* const pul = (ULONG*)(pb + pf->ib);
            if (*pul < 1 || *pul > 60) *pul = pf->ulDefault;
        }
    }
}

// The boot drive's letter, C when it cannot be asked.
CHAR BootDriveLetter() {
    ULONG ulBootDrive = 0;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &ulBootDrive, sizeof ulBootDrive) == NO_ERROR &&
        ulBootDrive >= 1 && ulBootDrive <= 26)
        return (CHAR)(64 + ulBootDrive);
    return 'C';
}

// The defaults the Program page's Default button restores: the stored
// block's default paths on the boot drive, and the profile's.
void SetDefaultPaths(AppState* pAppState) {
    pAppState->chBootDrive = BootDriveLetter();
    UserProfile upDefaults{};
    SetBlockDefaults(&upDefaults, pAppState->chBootDrive, nullptr);
    CopyString(pAppState->szDefaultProfilePath, sizeof pAppState->szDefaultProfilePath, "C:\\OS2\\TAMRIND.INI");
    pAppState->szDefaultProfilePath[0] = pAppState->chBootDrive;
    // The typed desktop title's default is no path: the boot drive does not change it.
    if (const TypedField* pName = kBuild.pDesktopName)
        CopyString(pAppState->*pName->pachDefault, CCHMAXPATH_TAMRIND, pName->pszDefault);
    CopyString(pAppState->szDefaultWorkplace, sizeof pAppState->szDefaultWorkplace, upDefaults.szWorkplace);
    CopyString(pAppState->szDefaultTarget, sizeof pAppState->szDefaultTarget, upDefaults.szTarget);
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

// Every field of the block as kStoredFields gives it; the typed desktop
// title starts as its default where the build types it.
void SetStoredDefaults(AppState* pAppState) {
    const TypedField* pName = kBuild.pDesktopName;
    SetBlockDefaults(pAppState, pAppState->chBootDrive, pName ? pName->pszDefault : nullptr);
}

// Takes into the record the fields another process stored since the start,
// where this process left them as it read them.
void MergeStoredBlock(AppState* pAppState) {
    UserProfile upStored = *pAppState;  // a short stored block leaves the rest as it is here
    ULONG cb = CB_USERPROFILE;
    if (!PrfQueryProfileData(pAppState->hini, kAppTamrind, kKeyUserProfile, &upStored, &cb)) return;
    PBYTE const pbNow = (PBYTE)(UserProfile*)pAppState;
    const BYTE* const pbRead = (const BYTE*)&pAppState->upAsRead;
    const BYTE* const pbStored = (const BYTE*)&upStored;
    for (const StoredField* pf = kStoredFields; pf->pszName; ++pf) {
        if (pf->kind == SK_BITS) {
            // Bits this process flipped are its own; the others are as stored now.
            ULONG flNow, flRead, flStored;
            std::memcpy(&flNow, pbNow + pf->ib, sizeof flNow);
            std::memcpy(&flRead, pbRead + pf->ib, sizeof flRead);
            std::memcpy(&flStored, pbStored + pf->ib, sizeof flStored);
            const ULONG flMine = flNow ^ flRead;
            flNow = (flNow & flMine) | (flStored & ~flMine);
            std::memcpy(pbNow + pf->ib, &flNow, sizeof flNow);
        } else if (std::memcmp(pbNow + pf->ib, pbRead + pf->ib, pf->cb) == 0) {
            std::memcpy(pbNow + pf->ib, pbStored + pf->ib, pf->cb);
        }
    }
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
    PrfQueryProfileData(pAppState->hini, kAppTamrind, kKeyUserProfile, (UserProfile*)pAppState, &cb);
    MendStoredBlock(pAppState);
    pAppState->upAsRead = *pAppState;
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
    return PrfWriteProfileData(pAppState->hini, kAppTamrind, kKeyUserProfile, (UserProfile*)pAppState, CB_USERPROFILE);
}
