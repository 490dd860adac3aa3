// Base services that are declared but not built yet: each stops the program
// with its name rather than pretend to work.
#include <cstdio>
#include <cstdlib>

#include "bsedos.h"

namespace {
// The text goes to stderr, which is unbuffered, so it is out before abort() ends the process.
// Being [[noreturn]], this lets the services below have a result type without a return statement.
[[noreturn]] void Missing(const char* name) {
    std::fprintf(stderr, "pm: %s is not implemented\n", name);
    std::abort();
}
}  // namespace

// Callers link normally and stop only when the call is made. No error code comes back, so a
// caller's own handling of a failed service never runs: this one prints "pm: DosFindFirst is not
// implemented" and aborts.
PMAPI APIRET APIENTRY DosFindFirst(PCSZ, PHDIR, ULONG, PVOID, ULONG, PULONG, ULONG) { Missing("DosFindFirst"); }
PMAPI APIRET APIENTRY DosFindNext(HDIR, PVOID, ULONG, PULONG) { Missing("DosFindNext"); }
PMAPI APIRET APIENTRY DosFindClose(HDIR) { Missing("DosFindClose"); }
PMAPI APIRET APIENTRY DosOpen(PCSZ, PHFILE, PULONG, ULONG, ULONG, ULONG, ULONG, PEAOP2) { Missing("DosOpen"); }
PMAPI APIRET APIENTRY DosClose(HFILE) { Missing("DosClose"); }
PMAPI APIRET APIENTRY DosRead(HFILE, PVOID, ULONG, PULONG) { Missing("DosRead"); }
PMAPI APIRET APIENTRY DosWrite(HFILE, const void*, ULONG, PULONG) { Missing("DosWrite"); }
PMAPI APIRET APIENTRY DosSetFilePtr(HFILE, LONG, ULONG, PULONG) { Missing("DosSetFilePtr"); }
PMAPI APIRET APIENTRY DosResetBuffer(HFILE) { Missing("DosResetBuffer"); }
PMAPI APIRET APIENTRY DosCopy(PCSZ, PCSZ, ULONG) { Missing("DosCopy"); }
PMAPI APIRET APIENTRY DosDelete(PCSZ) { Missing("DosDelete"); }
PMAPI APIRET APIENTRY DosExecPgm(PCH, LONG, ULONG, PCSZ, PCSZ, PRESULTCODES, PCSZ) { Missing("DosExecPgm"); }
PMAPI APIRET APIENTRY DosSearchPath(ULONG, PCSZ, PCSZ, PBYTE, ULONG) { Missing("DosSearchPath"); }
