// PmTextToHost: the system's text as host text, for messages to a terminal.
#include <cstring>

#include "bsedos.h"
#include "dos/PathMap.h"

PMAPI APIRET APIENTRY PmTextToHost(PCSZ pszText, PCH pchBuf, ULONG cbBuf) {
    if (!pszText || !pchBuf || cbBuf == 0) return ERROR_INVALID_PARAMETER;
    const std::string host = pm::dos::Os2NameToHost(pszText);
    if (host.size() < cbBuf) {
        std::memcpy(pchBuf, host.c_str(), host.size() + 1);
        return NO_ERROR;
    }
    // Cut where a character starts, so that no half of one is printed.
    size_t n = cbBuf - 1;
    while (n > 0 && (static_cast<unsigned char>(host[n]) & 0xC0) == 0x80) --n;
    std::memcpy(pchBuf, host.data(), n);
    pchBuf[n] = '\0';
    return ERROR_BUFFER_OVERFLOW;
}
