/*
 * Gives each window test a fresh queue on a virtual clock and a window class whose procedure
 * records what it receives. RecorderProc passes each message to the Recorder singleton, which
 * filters it into the shared message log, then lets a test's handler answer before the default
 * procedure does.
 */
#include "support/WinTest.h"

#include <algorithm>
#include <filesystem>
#include <stdlib.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "dos/Clock.h"
#include "dos/Settings.h"
#include "support/Dispatch.h"

namespace pm::test {

Recorder& Recorder::Get() {
    static Recorder r;
    return r;
}

void Recorder::ResetIgnored() { ignored_ = {WM_PAINT, WM_QUERYWINDOWPARAMS, WM_MOUSEMOVE}; }

void Recorder::Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (std::find(ignored_.begin(), ignored_.end(), msg) != ignored_.end()) return;
    // The qualification is needed: inside Recorder, plain Log() is the member that returns the
    // recorded entries.
    pm::test::Log().Add(hwnd, msg, mp1, mp2);
}

// A window's own handler hides the one for any window, even when it declines the message. The
// handler is returned as a copy, so it may replace or reset the handlers while it runs.
Recorder::Handler Recorder::HandlerFor(HWND hwnd) const {
    auto it = handlers_.find(hwnd);
    if (it != handlers_.end()) return it->second;
    return anyHandler_;
}

MRESULT EXPENTRY RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Recorder& r = Recorder::Get();
    r.Add(hwnd, msg, mp1, mp2);
    if (auto h = r.HandlerFor(hwnd)) {
        MRESULT result = nullptr;
        if (h(hwnd, msg, mp1, mp2, &result)) return result;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

namespace {

// One temporary system prefix for the whole test program, so that laying
// out the system never touches the user's own.
const std::filesystem::path& TestPrefix() {
    static const std::filesystem::path prefix = [] {
        char tmpl[] = "/tmp/wintest-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        return std::filesystem::path(dir ? dir : "/tmp/wintest-prefix");
    }();
    return prefix;
}

}  // namespace

void WinTest::SetUp() {
    pm::dos::SetPrefixForTesting(TestPrefix());
    pm::clock::UseVirtual(pm::clock::LocalMsFromDate(2026, 1, 1, 12, 0, 0, 0));
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, NULLHANDLE);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_NE(hmq_, NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(hab_, kRecClass, RecorderProc, CS_MOVENOTIFY, 8));
    Recorder::Get().Clear();
    Log().ForgetNames();
    Log().Watch(hab_, hmq_);
    Recorder::Get().ResetIgnored();
    Recorder::Get().ResetHandlers();
    WinGetLastError(hab_);
}

// Undoes SetUp in reverse: the queue goes before its anchor block, and real time returns last.
void WinTest::TearDown() {
    Recorder::Get().ResetHandlers();
    Log().Unwatch();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    pm::clock::UseReal();
}

HWND WinTest::Create(const char* name, HWND parent, ULONG style, LONG x, LONG y, LONG cx, LONG cy, HWND owner,
                     ULONG id) {
    HWND h = WinCreateWindow(parent, kRecClass, name, style, x, y, cx, cy, owner, HWND_TOP, id, nullptr, nullptr);
    // The handle exists only now, so messages sent during creation are logged before the name is
    // set.
    Recorder::Get().Name(h, name);
    return h;
}

int WinTest::Pump() { return DispatchQueued(hab_, 10000, true); }

}  // namespace pm::test
