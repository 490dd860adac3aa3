// A test owner window that records the notifications and commands its
// controls send it, and a comparison of what it saw with a table of
// expected messages closed by a zero row, printed side by side on failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "os2.h"

namespace pmtest {

// mp2 values in an expectation that are not numbers.
constexpr ULONG kAnyMp = 0xFFFFFFFFu;   // anything
constexpr ULONG kSender = 0xFFFFFFFEu;  // the control under test

struct Expected {
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

struct Seen {
    HWND hwnd;
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

inline std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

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
        Log().push_back(Seen{hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
        if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == 0x0020 /* EN_OVERFLOW */) return OverflowAnswer();
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Dispatches what is queued; a bounded number of rounds is the watchdog.
inline void Pump(HAB hab) {
    QMSG qmsg{};
    for (int i = 0; i < 1000 && WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE); ++i) WinDispatchMsg(hab, &qmsg);
}

inline std::string Row(ULONG msg, ULONG mp1, ULONG mp2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04X %08X %08X", msg, mp1, mp2);
    return buf;
}

// Compares the log with the table (closed by a zero row).
inline ::testing::AssertionResult Matches(const Expected* expected, HWND hwndSender) {
    const std::vector<Seen>& log = Log();
    size_t n = 0;
    while (expected[n].msg) ++n;
    bool fOk = n == log.size();
    for (size_t i = 0; fOk && i < n; ++i) {
        ULONG mp2 = expected[i].mp2 == kSender ? hwndSender : expected[i].mp2;
        fOk = log[i].msg == expected[i].msg && log[i].mp1 == expected[i].mp1 &&
              (expected[i].mp2 == kAnyMp || log[i].mp2 == mp2);
    }
    if (fOk) return ::testing::AssertionSuccess();
    std::string text = "expected                   | seen\n";
    for (size_t i = 0; i < n || i < log.size(); ++i) {
        std::string e = i < n ? Row(expected[i].msg, expected[i].mp1,
                                    expected[i].mp2 == kSender ? hwndSender : expected[i].mp2)
                              : std::string(22, ' ');
        std::string s = i < log.size() ? Row(log[i].msg, log[i].mp1, log[i].mp2) : "";
        text += e + "     | " + s + "\n";
    }
    return ::testing::AssertionFailure() << text;
}

// One anchor block, queue and owner window per test.
class OwnerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hab = WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        WinRegisterClass(hab, "TestOwner", OwnerProc, 0, 0);
        hwndOwner = WinCreateWindow(HWND_DESKTOP, "TestOwner", "", WS_VISIBLE, 0, 0, 400, 300, NULLHANDLE, HWND_TOP,
                                    1, nullptr, nullptr);
        ASSERT_NE(hwndOwner, NULLHANDLE);
        Log().clear();
        OverflowAnswer() = 0;
    }
    void TearDown() override {
        if (hwndOwner) WinDestroyWindow(hwndOwner);
        if (hmq) WinDestroyMsgQueue(hmq);
        if (hab) WinTerminate(hab);
    }
    HWND Create(PSZ pszClass, PCSZ pszText, ULONG style, ULONG id, PVOID pCtlData = nullptr, LONG cx = 200,
                LONG cy = 24) {
        return WinCreateWindow(hwndOwner, pszClass, pszText, WS_VISIBLE | style, 10, 10, cx, cy, hwndOwner,
                               HWND_BOTTOM, id, pCtlData, nullptr);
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
};

}  // namespace pmtest
