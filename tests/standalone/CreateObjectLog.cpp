// Every desktop setup request of the program passes through here on its way
// to the shell, so tests see the title, setup string, location and flags it
// named, and what the shell answered.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "StandaloneEnv.h"

namespace pm::test {

std::vector<ObjectRequest>& ObjectRequests() {
    static std::vector<ObjectRequest> s_requests;
    return s_requests;
}

}  // namespace pm::test

// The program's calls bind to this definition; the shell's own is the next one.
PMAPI HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                                       ULONG ulFlags) {
    using Fn = HOBJECT (*)(PCSZ, PCSZ, PCSZ, PCSZ, ULONG);
    static const Fn s_pfnShell = (Fn)dlsym(RTLD_NEXT, "WinCreateObject");
    if (!s_pfnShell) {
        std::fprintf(stderr, "test: the shell's WinCreateObject was not found\n");
        std::abort();
    }
    const HOBJECT hobj = s_pfnShell(pszClassName, pszTitle, pszSetupString, pszLocation, ulFlags);
    auto text = [](PCSZ psz) { return psz ? std::string(psz) : std::string("(null)"); };
    pm::test::ObjectRequests().push_back(
        {text(pszClassName), text(pszTitle), text(pszSetupString), text(pszLocation), ulFlags, hobj});
    return hobj;
}
