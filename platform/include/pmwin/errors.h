// Errors: the PM error numbers the platform sets, and WinGetLastError.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

// The PM error numbers that the platform sets (low 16 bits of WinGetLastError).
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_ATOM_NAME 0x1015
#define PMERR_INVALID_INTEGER_ATOM 0x1016
#define PMERR_ATOM_NAME_NOT_FOUND 0x1017
#define PMERR_QUEUE_TOO_LARGE 0x1018
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_INVALID_HPTR 0x101B
#define PMERR_NO_MSG_QUEUE 0x1036
#define PMERR_INVALID_WINDOW 0x1206
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_INVALID_PARAMETER 0x1303
#define PMERR_SPOOLER 0x130D
#define PMERR_INV_RECT 0x20BD

PMAPI ERRORID APIENTRY WinGetLastError(HAB hab);
