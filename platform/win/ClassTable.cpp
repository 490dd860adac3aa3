// The platform's own window classes, registered on every anchor block.
#include "SystemClasses.h"

namespace pm::win {

// Each row gives a class name, its window procedure, its style bits and its count of window data
// bytes. RegisterSystemClasses walks the rows until it meets a null name, so the last row must
// stay last and a new class goes above it.
const SystemClass aSystemClasses[] = {
    {WC_FRAME, FrameWndProc, CS_FRAME | CS_MOVENOTIFY | CS_HITTEST | CS_CLIPSIBLINGS | CS_SAVEBITS, 16},
    {WC_TITLEBAR, TitleBarWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 4},
    {WC_STATIC, StaticWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 8},
    {WC_ENTRYFIELD, EntryFieldWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 8},
    {WC_LISTBOX, ListBoxWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 8},
    {WC_BUTTON, ButtonWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 8},
    {WC_NOTEBOOK, NotebookWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 8},
    {WC_SPINBUTTON, SpinButtonWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 8},
    {WC_MENU, MenuWndProc, CS_CLIPSIBLINGS | CS_SAVEBITS, 8},
    {const_cast<PSZ>(kFrameButtonsClass), FrameButtonsWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 4},
    {nullptr, nullptr, 0, 0},
};

}  // namespace pm::win
