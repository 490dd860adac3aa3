// A test owner window that records the notifications and commands its
// controls send it into the one message log, and a fixture with an anchor
// block, a queue and that owner per test.
#pragma once

#include <gtest/gtest.h>

#include "os2.h"
#include "support/Dispatch.h"
#include "support/MessageLog.h"

namespace pm::test {

// What the owner answers to EN_OVERFLOW (TRUE after raising a limit).
inline MRESULT& OverflowAnswer() {
    static MRESULT mr = 0;
    return mr;
}

inline bool Recorded(ULONG msg) {
    return msg == WM_CONTROL || msg == WM_COMMAND || msg == WM_SYSCOMMAND || msg == WM_HELP || msg == WM_CHAR ||
           msg == WM_MENUEND;
}

inline MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (Recorded(msg)) {
        Log().Add(hwnd, msg, mp1, mp2);
        if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == EN_OVERFLOW) return OverflowAnswer();
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Dispatches what is queued; a bounded number of rounds is the watchdog.
inline void Pump(HAB hab) { DispatchQueued(hab); }

// One anchor block, queue and owner window (id 1) per test. A fixture whose
// owner records otherwise names its own class, procedure and size.
class OwnerFixture : public ::testing::Test {
protected:
    explicit OwnerFixture(PCSZ pszClass = "TestOwner", PFNWP pfnOwner = OwnerProc, LONG cx = 400, LONG cy = 300)
        : pszClass_(pszClass), pfnOwner_(pfnOwner), cx_(cx), cy_(cy) {}
    void SetUp() override {
        hab = WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        ASSERT_TRUE(WinRegisterClass(hab, pszClass_, pfnOwner_, 0, 0));
        hwndOwner = WinCreateWindow(HWND_DESKTOP, pszClass_, "", WS_VISIBLE, 0, 0, cx_, cy_, NULLHANDLE, HWND_TOP, 1,
                                    nullptr, nullptr);
        ASSERT_NE(hwndOwner, NULLHANDLE);
        Log().Clear();
        Log().Watch(hab, hmq);
        OverflowAnswer() = 0;
    }
    void TearDown() override {
        Log().Unwatch();
        if (hwndOwner) WinDestroyWindow(hwndOwner);
        if (hmq) WinDestroyMsgQueue(hmq);
        if (hab) WinTerminate(hab);
    }
    HWND Create(PSZ pszClass, PCSZ pszText, ULONG style, ULONG id, PVOID pCtlData = nullptr, LONG cx = 200,
                LONG cy = 24) {
        return WinCreateWindow(hwndOwner, pszClass, pszText, WS_VISIBLE | style, 10, 10, cx, cy, hwndOwner, HWND_BOTTOM,
                               id, pCtlData, nullptr);
    }
    // A key press (or release) sent as WM_CHAR.
    static MRESULT Key(HWND hwnd, USHORT fs, USHORT chr, USHORT vk) {
        return WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(chr, vk));
    }
    static MRESULT Type(HWND hwnd, char ch) { return Key(hwnd, KC_CHAR, USHORT((unsigned char)ch), 0); }
    static MRESULT VKey(HWND hwnd, USHORT vk, USHORT fsMore = 0) { return Key(hwnd, KC_VIRTUALKEY | fsMore, 0, vk); }
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND hwndOwner = NULLHANDLE;

private:
    PCSZ pszClass_;
    PFNWP pfnOwner_;
    LONG cx_, cy_;
};

}  // namespace pm::test
