// What the notebook and spin button tests share: an owner window that
// records the WM_CONTROL notices it gets into the one message log (the
// PAGESELECTNOTIFY and DELETENOTIFY records read out), and the controls'
// owner fixture with that owner, on the virtual clock, under a watchdog.
#pragma once

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <vector>

#include "dos/Clock.h"
#include "os2.h"
#include "support/Dispatch.h"
#include "support/MessageLog.h"
#include "support/OwnerFixture.h"

namespace pm::test {

// A WM_CONTROL notice as the owner logs it: the code and the control's id in
// mp1; for BKN_PAGESELECTED the old page id in mp2, the new one in rec1 and
// the notebook named in the record in rec2; for BKN_PAGEDELETED the page
// window in mp2 and the page data in rec1 (the notebook in rec2); for every
// other code mp2 as sent.
constexpr Row Notice(USHORT code, USHORT id, ULONG a, ULONG b) {
    Row r{WM_CONTROL, MAKEULONG(id, code), a};
    r.rec1 = b;
    return r;
}

inline MRESULT EXPENTRY BookOwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_CONTROL) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const USHORT code = SHORT2FROMMP(mp1);
    if (code == BKN_PAGESELECTED) {
        const auto* p = static_cast<const PAGESELECTNOTIFY*>(PVOIDFROMMP(mp2));
        Log().Add(hwnd, msg, mp1, MPFROMLONG(p->ulPageIdCur), p->ulPageIdNew, p->hwndBook);
    } else if (code == BKN_PAGEDELETED) {
        const auto* p = static_cast<const DELETENOTIFY*>(PVOIDFROMMP(mp2));
        Log().Add(hwnd, msg, mp1, MPFROMHWND(p->hwndPage), p->ulAppPageData, p->hwndBook);
    } else {
        Log().Add(hwnd, msg, mp1, mp2);
    }
    return 0;
}

// Compares the log with the named table; notebook notices that carry a
// record must also name hwndBook in it.
inline ::testing::AssertionResult NoticesAre(const char* name, const Row* expected, HWND hwndBook = NULLHANDLE) {
    std::vector<Row> rows;
    for (const Row* r = expected; r->msg; ++r) {
        rows.push_back(*r);
        const USHORT code = r->mp1.fCheck ? SHORT2FROMMP(MPFROMP(r->mp1.value)) : 0;
        if (hwndBook && (code == BKN_PAGESELECTED || code == BKN_PAGEDELETED)) rows.back().rec2 = hwndBook;
    }
    rows.push_back(Row{0});
    return Log().Matches(name, rows.data());
}

inline constexpr ULONG kOwnerId = 1;

// The controls' owner fixture with the notebook's recording owner, on the
// virtual clock, under a watchdog.
class BookFixture : public OwnerFixture {
protected:
    BookFixture() : OwnerFixture("BookTestOwner", BookOwnerProc, 500, 400) {}
    void SetUp() override {
        pm::clock::UseVirtual(pm::clock::LocalMsFromDate(2026, 3, 1, 9, 0, 0, 0));
        OwnerFixture::SetUp();
    }
    void TearDown() override {
        OwnerFixture::TearDown();
        pm::clock::UseReal();
    }
    // Dispatches what is queued; the bound on rounds keeps a loop finite.
    void Pump() { DispatchQueued(hab); }
    static void Click(HWND hwnd, LONG x, LONG y) {
        WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(x, y), 0);
        WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(x, y), 0);
    }

    Watchdog watchdog;
};

}  // namespace pm::test
