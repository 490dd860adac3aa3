// The window manager's errors with their severities, recorded in the
// thread's last error (dos/LastError.h) that WinGetLastError reports.
#include "Errors.h"

#include "dos/LastError.h"

namespace pm::win {
namespace {

struct ErrorInfo {
    USHORT error;
    USHORT severity;
};

// Severity of each error the window manager sets; anything else is an error.
const ErrorInfo kErrors[] = {
    {PMERR_INVALID_HWND, SEVERITY_ERROR},
    {PMERR_INVALID_HMQ, SEVERITY_ERROR},
    {PMERR_PARAMETER_OUT_OF_RANGE, SEVERITY_ERROR},
    {PMERR_RESOURCE_NOT_FOUND, SEVERITY_ERROR},
    {PMERR_QUEUE_TOO_LARGE, SEVERITY_ERROR},
    {PMERR_INVALID_FLAG, SEVERITY_ERROR},
    {PMERR_NO_MSG_QUEUE, SEVERITY_ERROR},
    {PMERR_INVALID_WINDOW, SEVERITY_ERROR},
    {PMERR_INVALID_PARAMETERS, SEVERITY_ERROR},
    {PMERR_INVALID_PARAMETER, SEVERITY_ERROR},
    {PMERR_INV_RECT, SEVERITY_ERROR},
    {0, 0},
};

}  // namespace

void SetError(USHORT error) {
    USHORT severity = SEVERITY_ERROR;
    for (const ErrorInfo* e = kErrors; e->error; ++e)
        if (e->error == error) severity = e->severity;
    pm::dos::SetLastPMError(MAKEERRORID(severity, error));
}

void SetErrorId(ERRORID id) { pm::dos::SetLastPMError(id); }

}  // namespace pm::win

using namespace pm::win;

PMAPI ERRORID APIENTRY WinGetLastError(HAB) { return pm::dos::TakeLastPMError(); }
