// The command line for the running program: `tamrind /NEXT` and its kin
// act on the Tamrind already running on the system, through its main
// client, as its own menu would, and start no new instance.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "tamrind.h"

namespace {

struct RemoteSwitch {
    PCSZ pszSwitch;
    ULONG msg;
    USHORT idCommand;  // WM_COMMAND only
    USHORT usSource;   // mp2 of the command
};

// The random choice and the lockup as the menu gives them; the refresh as
// Enter in the path field (no start-up choice follows it); the end as the
// window's Close.
const RemoteSwitch aRemoteSwitches[] = {
    {"/NEXT", WM_COMMAND, IDM_RANDOM, CMDSRC_MENU},
    {"/REFRESH", WM_COMMAND, IDM_REFRESH, CMDSRC_MENU},
    {"/LOCKUP", WM_COMMAND, IDM_LOCKUP, CMDSRC_MENU},
    {"/QUIT", WM_CLOSE, 0, 0},
    {"/SELECT", UM_SELECTBITMAP, 0, 0},
    {nullptr, 0, 0, 0},
};

// What the running program takes from them: the commands and the end as
// values, the selection with the name as its text.
const PMPROGRAMMSG aAcceptedMessages[] = {
    {WM_COMMAND, PMPA_VALUES},
    {WM_CLOSE, PMPA_VALUES},
    {UM_SELECTBITMAP, PMPA_TEXT},
    {0, 0},
};

const RemoteSwitch* FindSwitch(PCSZ pszArg) {
    for (const RemoteSwitch* p = aRemoteSwitches; p->pszSwitch; ++p)
        if (strcasecmp(p->pszSwitch, pszArg) == 0) return p;
    return nullptr;
}

int Report(int rc, PCSZ pszSwitch, PCSZ pszName) {
    switch (rc) {
    case RC_REMOTE_USAGE: std::fprintf(stderr, "tamrind: %s needs the name of a listed bitmap\n", pszSwitch); break;
    case RC_REMOTE_NOT_RUNNING:
        std::fprintf(stderr, "tamrind: %s: no Tamrind is running on this system\n", pszSwitch);
        break;
    case RC_REMOTE_NOT_LISTED: {
        // The name as the user typed it, in the terminal's characters.
        CHAR szShown[4 * CCHMAXPATH];
        PmTextToHost(pszName, szShown, sizeof szShown);
        std::fprintf(stderr, "tamrind: %s: the running Tamrind lists no bitmap %s\n", pszSwitch, szShown);
        break;
    }
    case RC_REMOTE_UNREACHABLE:
        std::fprintf(stderr, "tamrind: %s: the running Tamrind cannot be reached\n", pszSwitch);
        break;
    }
    return rc;
}

// A Tamrind still starting (at its first-start dialog, say) has no window
// to take the switch yet.
int ReportStarting(PCSZ pszSwitch) {
    std::fprintf(stderr, "tamrind: %s: Tamrind is starting; it takes switches once its window is up\n", pszSwitch);
    return RC_REMOTE_UNREACHABLE;
}

}  // namespace

BOOL AcceptRemoteSwitches(void) { return PmAcceptFromPrograms("Tamrind", aAcceptedMessages); }

int RunRemoteSwitch(int argc, char** argv, BOOL* pfHandled) {
    *pfHandled = FALSE;
    if (argc < 2 || !argv[1]) return RC_REMOTE_DONE;
    const RemoteSwitch* pSwitch = FindSwitch(argv[1]);
    if (!pSwitch) return RC_REMOTE_DONE;
    *pfHandled = TRUE;

    PCSZ pszName = nullptr;
    ULONG fl = PMPM_POST;
    MPARAM mp1 = MPVOID, mp2 = MPVOID;
    if (pSwitch->msg == UM_SELECTBITMAP) {
        if (argc < 3 || !argv[2] || !*argv[2]) return Report(RC_REMOTE_USAGE, pSwitch->pszSwitch, nullptr);
        pszName = argv[2];
        fl = PMPM_SEND;
    } else if (pSwitch->msg == WM_COMMAND) {
        mp1 = MPFROMSHORT(pSwitch->idCommand);
        mp2 = MPFROM2SHORT(pSwitch->usSource, FALSE);
    }
    MRESULT mr = 0;
    switch (PmMsgToProgram("Tamrind", pSwitch->msg, mp1, mp2, pszName, fl, &mr)) {
    case PMPM_DONE:
        if (pszName && !LONGFROMMR(mr)) return Report(RC_REMOTE_NOT_LISTED, pSwitch->pszSwitch, pszName);
        return RC_REMOTE_DONE;
    case PMPM_NOPROGRAM: return Report(RC_REMOTE_NOT_RUNNING, pSwitch->pszSwitch, pszName);
    case PMPM_STARTING: return ReportStarting(pSwitch->pszSwitch);
    default: return Report(RC_REMOTE_UNREACHABLE, pSwitch->pszSwitch, pszName);
    }
}
