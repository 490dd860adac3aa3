// The process's and threads' information blocks (DosGetInfoBlocks).
#pragma once

#include "os2def.h"

namespace pm::dos {

// The kind of program the process is, as its process block reports it:
// a program that initialises the window system is a PM program (3); any
// other is a text program in a window (2). Called by WinInitialize.
void SetProgramType(ULONG type);

}  // namespace pm::dos
