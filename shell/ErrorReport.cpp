// Message boxes for failed PM calls and for Help Manager errors.
#include <cstdio>

#include "tamrind.h"

namespace {

// One row of a lookup table. A null text closes a table, not a zero code, because zero can be a
// real code.
struct ErrorText {
    ULONG ulCode;
    PCSZ pszText;
};

// SEVERITY_NOERROR is itself 0, so this first row would end the search if the code were the end
// mark.
const ErrorText aSeverities[] = {
    {SEVERITY_NOERROR, "Message:  "},
    {SEVERITY_WARNING, "Warning:  "},
    {SEVERITY_ERROR, "Error:  "},
    {SEVERITY_SEVERE, "Severe error:  "},
    {SEVERITY_UNRECOVERABLE, "Unrecoverable error:  "},
    {0, nullptr},
};

const ErrorText aPMErrors[] = {
    {PMERR_INVALID_HWND, "Invalid HWND used"},
    {PMERR_RESOURCE_NOT_FOUND, "Resource not found"},
    {PMERR_INVALID_ATOM_NAME, "Invalid atom name"},
    {PMERR_INVALID_INTEGER_ATOM, "Invalid integer atom"},
    {PMERR_ATOM_NAME_NOT_FOUND, "Atom name not found"},
    {PMERR_INVALID_FLAG, "Invalid flags used"},
    {PMERR_INVALID_WINDOW, "Invalid window used"},
    {PMERR_INVALID_PARAMETERS, "Invalid parameters"},
    {PMERR_INVALID_PARM, "Invalid parameter"},
    {PMERR_SPOOLER, "Error calling the spooler"},
    {PMERR_INV_RECT, "Invalid rectangle"},
    {0, nullptr},
};

const ErrorText aHelpErrors[] = {
    {HMERR_HELPITEM_NOT_FOUND, "Help item not found"},         {HMERR_HELPSUBITEM_NOT_FOUND, "Help subitem not found"},
    {HMERR_READ_LIB_FILE, "The library file cannot be read"},  {HMERR_NO_MEMORY, "Insufficient memory"},
    {HMERR_PANEL_NOT_FOUND, "Requested help panel not found"}, {0, nullptr},
};

// The text of a code in a table closed by a null text; nullptr when absent.
PCSZ FindText(const ErrorText* pTable, ULONG ulCode) {
    for (; pTable->pszText; ++pTable)
        if (pTable->ulCode == ulCode) return pTable->pszText;
    return nullptr;
}

}  // namespace

// Splits the last PM error into severity and code and looks each up. For example, 0x00081001 has
// severity 8 and code 0x1001, which gives "Error:  Invalid HWND used".
ULONG ReportPMError(PCSZ pszWhere, PCSZ pszWhat) {
    CHAR szText[80];
    CHAR szCaption[80];
    // Read before any other PM call, since the query also resets the stored error and a later
    // failure would replace it.
    const ERRORID errid = WinGetLastError(NULLHANDLE);
    PCSZ pszSeverity = FindText(aSeverities, ERRORIDSEV(errid));
    if (!pszSeverity) pszSeverity = "Unknown severity:  ";
    PCSZ pszError = FindText(aPMErrors, ERRORIDERROR(errid));
    // Without a known code the severity text is dropped and the whole id is shown in decimal:
    // severity 8 with code 1 gives 524289.
    if (pszError)
        std::snprintf(szText, sizeof szText, "%s%s", pszSeverity, pszError);
    else
        std::snprintf(szText, sizeof szText, "Unknown error number %i", (int)(LONG)errid);
    // Longer names are cut at 79 characters plus the closing null.
    std::snprintf(szCaption, sizeof szCaption, "Error: %s in %s", pszWhat, pszWhere);
    return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szText, szCaption, IDMB_PM_ERROR,
                         MB_OK | MB_ICONEXCLAMATION | MB_HELP);
}

// Called by both window procedures on HM_ERROR, with their frame as owner. The code is looked up
// whole, with no severity part split off.
ULONG ReportHelpError(HWND hwndOwner, ULONG ulError) {
    CHAR szText[80];
    PCSZ pszError = FindText(aHelpErrors, ulError);
    if (pszError)
        std::snprintf(szText, sizeof szText, "%s", pszError);
    else
        std::snprintf(szText, sizeof szText, "Unknown error number %i", (int)(LONG)ulError);
    return WinMessageBox(HWND_DESKTOP, hwndOwner, szText, "Help Manager Error", IDMB_HELP_ERROR,
                         MB_OK | MB_ICONEXCLAMATION | MB_HELP | MB_MOVEABLE);
}
