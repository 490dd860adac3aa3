// Support for the dialog tests: a dialog procedure that records what it is
// told, keys posted into a dialog as the user would type them, and a
// watchdog message that ends a modal loop that would otherwise never end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "os2.h"
#include "support/OwnerFixture.h"

namespace pm::test {

constexpr HMODULE kFull = TAMRIND_TEST_HMOD_FULL;

// Posted to a dialog; after kWatchdogHops re-posts (so that whatever the
// keys before it posted has been handled) it dismisses with kTimedOut.
constexpr ULONG UM_WATCHDOG = WM_USER + 99;
constexpr ULONG kWatchdogHops = 50;
constexpr ULONG kTimedOut = 0xBAD;

struct KeyPress {
    USHORT fs;
    USHORT chr;
    USHORT vk;
};

// What a test hands its dialog as creation parameter.
struct Script {
    std::vector<KeyPress> keys;  // posted to the focus window after WM_INITDLG
    bool closeInstead = false;   // post WM_CLOSE to the dialog instead
    HWND hwndOwnerTop = NULLHANDLE;
    bool ownerEnabledWhileUp = true;  // recorded during the loop
    HWND focusAtInit = NULLHANDLE;    // WM_INITDLG's mp1
};

inline void PostKeys(HWND hwndDlg, const Script& s) {
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (!focus) focus = hwndDlg;
    for (const KeyPress& k : s.keys) WinPostMsg(focus, WM_CHAR, MPFROMSH2CH(k.fs, 1, 0), MPFROM2SHORT(k.chr, k.vk));
    if (s.closeInstead) WinPostMsg(hwndDlg, WM_CLOSE, nullptr, nullptr);
}

// The dialog procedure under test: records WM_INITDLG and commands in the
// shared log, and otherwise leaves everything to WinDefDlgProc.
inline MRESULT EXPENTRY RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    static Script* script = nullptr;
    switch (msg) {
    case WM_INITDLG:
        script = static_cast<Script*>(mp2);
        if (script) script->focusAtInit = HWNDFROMMP(mp1);
        Log().Add(hwnd, msg, 0, 0);
        WinPostMsg(hwnd, UM_WATCHDOG, MPFROMLONG(kWatchdogHops), nullptr);
        break;
    case UM_WATCHDOG:
        if (LONGFROMMP(mp1) == kWatchdogHops && script) {
            // The loop runs now: the keys go to the control that has the focus.
            if (script->hwndOwnerTop) script->ownerEnabledWhileUp = WinIsWindowEnabled(script->hwndOwnerTop);
            PostKeys(hwnd, *script);
        }
        if (LONGFROMMP(mp1) == 0)
            WinDismissDlg(hwnd, kTimedOut);
        else
            WinPostMsg(hwnd, UM_WATCHDOG, MPFROMLONG(LONGFROMMP(mp1) - 1), nullptr);
        return nullptr;
    case WM_COMMAND: Log().Add(hwnd, msg, mp1, mp2); break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::test
