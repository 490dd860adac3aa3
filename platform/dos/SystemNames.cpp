/*
 * Turns three macros from the build into plain functions, so that only this source file has to be
 * compiled with them defined.
 */
#include "dos/SystemNames.h"

#if !defined(PM_SYSTEM_FOLDER) || !defined(PM_DESKTOP_TITLE) || !defined(PM_FIRST_SAMPLE)
#error "the build names the system: PM_SYSTEM_FOLDER, PM_DESKTOP_TITLE, PM_FIRST_SAMPLE"
#endif

namespace pm::dos {

const char* SystemFolderName() { return PM_SYSTEM_FOLDER; }
const char* DesktopTitle() { return PM_DESKTOP_TITLE; }
const char* FirstSampleName() { return PM_FIRST_SAMPLE; }

}  // namespace pm::dos
