// WinAlarm: the platform has no speaker; each alarm is recorded for the
// driver and tests (win/Events.h).
#include "Errors.h"
#include "win/Events.h"

using namespace pm::win;

PMAPI BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
    if (rgfType != WA_WARNING && rgfType != WA_NOTE && rgfType != WA_ERROR) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    RecordAlarm(rgfType);
    return TRUE;
}
