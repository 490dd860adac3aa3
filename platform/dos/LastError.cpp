/*
 * Keeps one error code per thread, and taking it resets it to zero.
 */
#include "dos/LastError.h"

namespace pm::dos {
namespace {

thread_local ERRORID t_lastError = 0;

}  // namespace

void SetLastPMError(ERRORID id) { t_lastError = id; }

ERRORID TakeLastPMError() {
    const ERRORID e = t_lastError;
    t_lastError = 0;
    return e;
}

}  // namespace pm::dos
