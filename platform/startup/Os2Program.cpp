// Linked into a program of the system (target pm_os2program): its arguments
// arrive in the system's code page, as on the system itself. A host shell
// and DosExecPgm hand every program host text (UTF-8); before main runs,
// this turns argv[1..] into their OS/2 forms, the same forms the names of
// files take (docs/prefix.md, "Arguments"). Host tools that work on host
// paths do not link it and keep their arguments as the host gave them.
//
// An .init_array entry of the program itself runs after the platform
// library's own initialisation, and the C library hands it the argc and
// argv that main will see.
#include "dos/Arguments.h"

namespace {

void ArgumentsInCodePage(int argc, char** argv, char**) { pm::dos::ArgumentsToCodePage(argc, argv); }

__attribute__((section(".init_array"), used)) void (*g_argumentsInCodePage)(int, char**, char**) = ArgumentsInCodePage;

}  // namespace
