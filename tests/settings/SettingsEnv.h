// What the settings tests share: a prefix with a stored settings block and a
// folder of bitmaps, and ways to reach the settings window, its notebook and
// its pages while the program runs.
#pragma once

#include <cstring>
#include <fstream>
#include <string>

#include "bitmaps/TestProcessor.h"
#include "support/StoredSettings.h"

namespace pm::test {

// The notebook's pages in the order of its tabs.
enum Page { kProgram = 0, kTimer = 1, kOptions = 2, kCompress = 3 };

// A prefix with the desktop's entries and the test command processor, one
// bitmap in C:\BITMAPS and the block stored.
class SettingsEnv : public UnpackEnv {
public:
    explicit SettingsEnv(const UserProfile& block = DefaultBlock()) {
        AddBitmaps({"ONE.BMP"});
        StoreBlock(block);
    }

    // Lines of TAMRIND.LOG: one per installation while OPT_LOG is set.
    int LogLines() const {
        std::ifstream in(Log());
        int c = 0;
        for (std::string line; std::getline(in, line);) ++c;
        return c;
    }
};

// ---------------------------------------------------------------- the settings window

inline HWND SettingsFrame() { return WinWindowFromID(HWND_DESKTOP, ID_SETTINGSWND); }
inline HWND SettingsClient() { return WinWindowFromID(SettingsFrame(), FID_CLIENT); }
inline HWND Book() { return WinWindowFromID(SettingsClient(), ID_NOTEBOOK); }

inline void OpenSettings() { Post(IDM_SETTINGS); }
// Closes the window as its system menu does.
inline void CloseSettings() { WinPostMsg(SettingsFrame(), WM_CLOSE, MPVOID, MPVOID); }

inline ULONG PageId(Page page) {
    if (!MainState()) {
        ADD_FAILURE() << "the main window is not there";
        return 0;
    }
    return MainState()->aPages[page].ulPageId;
}
inline ULONG TopPageId() { return LONGFROMMR(WinSendMsg(Book(), BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0))); }
inline HWND PageWindow(Page page) {
    return (HWND)LONGFROMMR(WinSendMsg(Book(), BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(PageId(page)), MPVOID));
}
// Turns the notebook as a click on the page's tab does.
inline void TurnTo(Page page) { WinSendMsg(Book(), BKM_TURNTOPAGE, MPFROMLONG(PageId(page)), MPVOID); }

inline void Check(Page page, USHORT idControl, BOOL fChecked) {
    WinSendDlgItemMsg(PageWindow(page), idControl, BM_SETCHECK, MPFROMSHORT(fChecked), MPVOID);
}
inline BOOL IsChecked(Page page, USHORT idControl) {
    return SHORT1FROMMR(WinSendDlgItemMsg(PageWindow(page), idControl, BM_QUERYCHECK, MPVOID, MPVOID));
}
inline std::string FieldText(Page page, USHORT idControl) {
    CHAR sz[256] = "";
    WinQueryDlgItemText(PageWindow(page), idControl, sizeof sz, sz);
    return sz;
}
inline void SetFieldText(Page page, USHORT idControl, const std::string& text) {
    WinSetDlgItemText(PageWindow(page), idControl, text.c_str());
}
inline void SetSpinValue(LONG lValue) {
    WinSendDlgItemMsg(PageWindow(kTimer), ID_TIMEOUT, SPBM_SETCURRENTVALUE, MPFROMLONG(lValue), MPVOID);
}
// The text of the spin button's own entry field (child 1), as typed.
inline void SetSpinText(const std::string& text) {
    WinSetWindowText(WinWindowFromID(WinWindowFromID(PageWindow(kTimer), ID_TIMEOUT), 1), text.c_str());
}
// A page's own buttons as a click gives them.
inline void PressButton(Page page, USHORT idButton) {
    WinSendMsg(PageWindow(page), WM_COMMAND, MPFROMSHORT(idButton), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

}  // namespace pm::test
