// Dialogs and message boxes with nobody to answer them: on the headless
// display with no automation script (background mode), a modal loop that
// would wait for the user says the dialog's text on stderr and answers as
// Enter does, so that nothing waits for ever at a window nobody sees.
#pragma once

#include "pmwin.h"

namespace pm::win {

// Whether nobody can answer a dialog now: the screen is shown to nobody and
// no driver acts as the user (no idle source is installed).
bool NobodyToAnswer();

// Answers the dialog for nobody, its modal loop having nothing left to do:
// the first time it says its text and presses Enter; if that did not end
// it, Esc; then it is dismissed with DID_CANCEL.
void AnswerForNobody(HWND hwndDlg, int attempt);

}  // namespace pm::win
