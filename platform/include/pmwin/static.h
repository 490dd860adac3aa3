// Static controls: their styles.
// One of the window services headers that <pmwin.h> includes.
#pragma once

#include "os2def.h"

// Static
#define SS_TEXT 0x0001
#define SS_GROUPBOX 0x0002
#define SS_ICON 0x0003
#define SS_BITMAP 0x0004
#define SS_FGNDRECT 0x0005
#define SS_BKGNDRECT 0x0007
#define SS_FGNDFRAME 0x0008
#define SS_BKGNDFRAME 0x000A
#define SS_AUTOSIZE 0x0040
