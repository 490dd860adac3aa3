// What the notebook and spin button tests share: an owner window that
// records the WM_CONTROL notices it gets (the PAGESELECTNOTIFY and
// DELETENOTIFY records read out), tables of expected notices closed by a zero
// row and printed side by side on failure, and a fixture with a queue on the
// virtual clock and a watchdog.
#pragma once

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dos/Clock.h"
#include "os2.h"

namespace booktest {

// One notice as the owner saw it. For BKN_PAGESELECTED a and b are the old
// and the new page id and hwnd the notebook named in the record; for
// BKN_PAGEDELETED a is the page window and b the page data; for every other
// code a is mp2 (the control).
struct Notice {
    USHORT code;
    USHORT id;
    ULONG a;
    ULONG b;
    HWND hwnd = NULLHANDLE;
};

inline std::vector<Notice>& Log() {
    static std::vector<Notice> log;
    return log;
}

inline MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_CONTROL) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    Notice n{SHORT2FROMMP(mp1), SHORT1FROMMP(mp1), LONGFROMMP(mp2), 0};
    if (n.code == BKN_PAGESELECTED) {
        const auto* p = static_cast<const PAGESELECTNOTIFY*>(PVOIDFROMMP(mp2));
        n = Notice{n.code, n.id, p->ulPageIdCur, p->ulPageIdNew, p->hwndBook};
    } else if (n.code == BKN_PAGEDELETED) {
        const auto* p = static_cast<const DELETENOTIFY*>(PVOIDFROMMP(mp2));
        n = Notice{n.code, n.id, p->hwndPage, p->ulAppPageData, p->hwndBook};
    }
    Log().push_back(n);
    return 0;
}

inline std::string Row(const Notice& n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04X id %-4u %08X %08X", n.code, n.id, n.a, n.b);
    return buf;
}

// Compares the log with a table closed by a row whose code is 0; notebook
// notices must also name hwndBook in their record.
inline ::testing::AssertionResult NoticesAre(const Notice* expected, HWND hwndBook = NULLHANDLE) {
    const std::vector<Notice>& log = Log();
    size_t n = 0;
    while (expected[n].code) ++n;
    bool fOk = n == log.size();
    for (size_t i = 0; fOk && i < n; ++i) {
        const Notice& e = expected[i];
        const Notice& s = log[i];
        fOk = e.code == s.code && e.id == s.id && e.a == s.a && e.b == s.b &&
              (!hwndBook || !(s.code == BKN_PAGESELECTED || s.code == BKN_PAGEDELETED) || s.hwnd == hwndBook);
    }
    if (fOk) return ::testing::AssertionSuccess();
    std::string text = "\n  expected                        | seen\n";
    for (size_t i = 0; i < n || i < log.size(); ++i) {
        std::string e = i < n ? Row(expected[i]) : std::string(31, ' ');
        std::string s = i < log.size() ? Row(log[i]) : "";
        if (i < log.size() && hwndBook && log[i].hwnd && log[i].hwnd != hwndBook) s += " (other notebook)";
        text += "  " + e + " | " + s + "\n";
    }
    return ::testing::AssertionFailure() << text;
}

using Watchdog = pm::test::Watchdog;

inline constexpr ULONG kOwnerId = 1;

class BookFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pm::clock::UseVirtual(pm::clock::LocalMsFromDate(2026, 3, 1, 9, 0, 0, 0));
        hab = WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        ASSERT_TRUE(WinRegisterClass(hab, "BookTestOwner", OwnerProc, 0, 0));
        hwndOwner = WinCreateWindow(HWND_DESKTOP, "BookTestOwner", "", WS_VISIBLE, 0, 0, 500, 400, NULLHANDLE,
                                    HWND_TOP, kOwnerId, nullptr, nullptr);
        ASSERT_NE(hwndOwner, NULLHANDLE);
        Log().clear();
    }
    void TearDown() override {
        if (hwndOwner) WinDestroyWindow(hwndOwner);
        if (hmq) WinDestroyMsgQueue(hmq);
        if (hab) WinTerminate(hab);
        pm::clock::UseReal();
    }
    // Dispatches what is queued; the bound on rounds keeps a loop finite.
    void Pump() {
        QMSG qmsg{};
        for (int i = 0; i < 1000 && WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE); ++i)
            WinDispatchMsg(hab, &qmsg);
    }
    static MRESULT Key(HWND hwnd, USHORT fs, USHORT chr, USHORT vk) {
        return WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(chr, vk));
    }
    static void Click(HWND hwnd, LONG x, LONG y) {
        WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(x, y), 0);
        WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(x, y), 0);
    }

    Watchdog watchdog;
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND hwndOwner = NULLHANDLE;
};

}  // namespace booktest
