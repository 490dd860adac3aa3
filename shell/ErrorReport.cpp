// Message boxes for failed PM calls and for Help Manager errors.
#include <cstdio>

#include "tamrind.h"

namespace {

struct ErrorText {
    ULONG ulCode;
    PCSZ pszText;
};

const ErrorText aSeverities[] = {
    {SEVERITY_NOERROR, "Message:  "},
    {SEVERITY_WARNING, "Warning:  "},
    {SEVERITY_ERROR, "Error:  "},
    {SEVERITY_SEVERE, "Severe error:  "},
    {SEVERITY_UNRECOVERABLE, "Unrecoverable error:  "},
    {0, nullptr},
};

const ErrorText aPMErrors[] = {
    {0x1001, "Invalid HWND used"},
    {0x100A, "Resource not found"},
    {0x1015, "Invalid atom name"},
    {0x1016, "Invalid integer atom"},
    {0x1017, "Atom name not found"},
    {0x1019, "Invalid flags used"},
    {0x1206, "Invalid window used"},
    {0x1208, "Invalid parameters"},
    {0x1303, "Invalid parameter"},
    {0x130D, "Error calling the spooler"},
    {0x20BD, "Invalid rectangle"},
    {0, nullptr},
};

const ErrorText aHelpErrors[] = {
    {0x100B, "Help item not found"},
    {0x100D, "Help subitem not found"},
    {0x2004, "The library file cannot be read"},
    {0x2007, "Insufficient memory"},
    {0x2010, "Requested help panel not found"},
    {0, nullptr},
};

// The text of a code in a table closed by a null text; nullptr when absent.
PCSZ FindText(const ErrorText* pTable, ULONG ulCode) {
    for (; pTable->pszText; ++pTable)
        if (pTable->ulCode == ulCode) return pTable->pszText;
    return nullptr;
}

}  // namespace

ULONG ReportPMError(PCSZ pszWhere, PCSZ pszWhat) {
    CHAR szText[80];
    CHAR szCaption[80];
    const ERRORID errid = WinGetLastError(NULLHANDLE);
    PCSZ pszSeverity = FindText(aSeverities, ERRORIDSEV(errid));
    if (!pszSeverity) pszSeverity = "Unknown severity:  ";
    PCSZ pszError = FindText(aPMErrors, ERRORIDERROR(errid));
    if (pszError)
        std::snprintf(szText, sizeof szText, "%s%s", pszSeverity, pszError);
    else
        std::snprintf(szText, sizeof szText, "Unknown error number %i", (int)(LONG)errid);
    std::snprintf(szCaption, sizeof szCaption, "Error: %s in %s", pszWhat, pszWhere);
    return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szText, szCaption, IDMB_PM_ERROR,
                         MB_OK | MB_ICONEXCLAMATION | MB_HELP);
}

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
