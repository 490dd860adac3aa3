// Messages between programs in other processes of the system.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

// This platform's own: a message for a program running in another process
// of the system, the one whose switch entry is titled pszSwitchTitle; it
// reaches that entry frame's client. PMPM_POST posts msg with mp1 and mp2;
// PMPM_SEND sends it, with pszText (when given) as mp2, and *pmr gets the
// result. Parameters travel as 32-bit values, never as addresses. Needs no
// message queue, and waits for no process that does not answer at once.
// Returns PMPM_DONE, PMPM_NOPROGRAM (no such program runs), PMPM_FAILED (it
// took no message, or refused it), PMPM_UNREACHABLE (the system's rendezvous
// cannot be used, or a process that may run the program did not answer in
// time) or PMPM_STARTING (the program is starting: its switch entry is not
// made yet).
#define PMPM_POST 0x0000
#define PMPM_SEND 0x0001
#define PMPM_DONE 0
#define PMPM_NOPROGRAM 1
#define PMPM_FAILED 2
#define PMPM_UNREACHABLE 3
#define PMPM_STARTING 4
PMAPI ULONG APIENTRY PmMsgToProgram(PCSZ pszSwitchTitle, ULONG msg, MPARAM mp1, MPARAM mp2, PCSZ pszText, ULONG fl,
                                    MRESULT* pmr);

// What a program takes from other processes through PmMsgToProgram, said
// before its windows exist: the title its switch entry will have, and each
// message it accepts, in a table closed by a zero row. The receiver builds
// the parameters itself: mp1 and mp2 are the values sent, except that
// PMPA_TEXT makes mp2 the address of the text sent with the message (sent
// messages only). A record for another message, or one without the text its
// message needs, is refused and named on stderr. A process that declares
// nothing is reached by no other.
#define PMPA_VALUES 0x0000
#define PMPA_TEXT 0x0001
typedef struct _PMPROGRAMMSG {
    ULONG msg;
    ULONG flArgs;  // PMPA_*
} PMPROGRAMMSG;
PMAPI BOOL APIENTRY PmAcceptFromPrograms(PCSZ pszSwitchTitle, const PMPROGRAMMSG* pmsgs);
