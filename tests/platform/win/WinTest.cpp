/*
 * Records the messages that test windows receive and sets up the window system afresh for each
 * test. Windows made by Create use RecorderProc, which logs a message in the single process-wide
 * Recorder, offers it to a handler and otherwise passes it to the default procedure. SequenceIs
 * compares that log with a table, resolving window handles to names only then. Because the
 * Recorder outlives each test, SetUp must clear its log, ignore list and handlers. The clock is
 * virtual from SetUp to TearDown, so timers don't depend on real time.
 */
#include "WinTest.h"

#include <algorithm>
#include <filesystem>
#include <stdlib.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "dos/Clock.h"
#include "dos/Settings.h"

namespace wintest {

std::string MsgName(ULONG msg) {
    static const std::map<ULONG, const char*> names = {
        {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_ENABLE, "WM_ENABLE"}, {WM_SHOW, "WM_SHOW"},
        {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"}, {WM_ADJUSTWINDOWPOS, "WM_ADJUSTWINDOWPOS"},
        {WM_SETWINDOWPARAMS, "WM_SETWINDOWPARAMS"}, {WM_QUERYWINDOWPARAMS, "WM_QUERYWINDOWPARAMS"},
        {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_HELP, "WM_HELP"}, {WM_PAINT, "WM_PAINT"}, {WM_TIMER, "WM_TIMER"},
        {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"}, {WM_SAVEAPPLICATION, "WM_SAVEAPPLICATION"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_TRANSLATEACCEL, "WM_TRANSLATEACCEL"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"}, {WM_BUTTON1UP, "WM_BUTTON1UP"},
        {WM_BUTTON1DBLCLK, "WM_BUTTON1DBLCLK"}, {WM_BUTTON2DOWN, "WM_BUTTON2DOWN"}, {WM_BUTTON2UP, "WM_BUTTON2UP"},
        {WM_CHAR, "WM_CHAR"}, {WM_BUTTON1CLICK, "WM_BUTTON1CLICK"}, {WM_BUTTON2CLICK, "WM_BUTTON2CLICK"},
        {WM_CONTEXTMENU, "WM_CONTEXTMENU"}, {WM_USER, "WM_USER"}, {WM_USER + 1, "WM_USER+1"},
        {WM_USER + 2, "WM_USER+2"},
    };
    auto it = names.find(msg);
    if (it != names.end()) return it->second;
    // A message without a name is shown in hex: WM_USER + 3 comes out as 0x1003.
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%04X", unsigned(msg));
    return buf;
}

Recorder& Recorder::Get() {
    static Recorder r;
    return r;
}

// An unnamed window is shown as its handle in eight hex digits. Names are not dropped between
// tests; a handle that comes up again keeps its old name until Name overwrites it.
std::string Recorder::NameOf(HWND hwnd) const {
    auto it = names_.find(hwnd);
    if (it != names_.end()) return it->second;
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08X", unsigned(hwnd));
    return buf;
}

void Recorder::ResetIgnored() {
    // Assigns the whole list, so whatever a test added with Ignore is gone.
    ignored_ = {WM_PAINT, WM_QUERYWINDOWPARAMS, WM_MOUSEMOVE};
}

void Recorder::Add(const Logged& l) {
    // Ignoring affects the log alone; RecorderProc still runs the handlers and the default for
    // such a message.
    if (std::find(ignored_.begin(), ignored_.end(), l.msg) != ignored_.end()) return;
    log_.push_back(l);
}

// A window's own handler replaces the general one; the two are never both run. The copy returned
// stays valid even if the handler resets or replaces handlers while it runs.
Recorder::Handler Recorder::HandlerFor(HWND hwnd) const {
    auto it = handlers_.find(hwnd);
    if (it != handlers_.end()) return it->second;
    return anyHandler_;
}

MRESULT EXPENTRY RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Recorder& r = Recorder::Get();
    // Logged before it is handled, so messages sent during the handling come after the one that
    // caused them, and a message the handler swallows is logged too.
    r.Add(Logged{hwnd, msg, mp1, mp2});
    if (auto h = r.HandlerFor(hwnd)) {
        MRESULT result = nullptr;
        if (h(hwnd, msg, mp1, mp2, &result)) return result;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

::testing::AssertionResult SequenceIs(const Expect* expected) {
    const auto& log = Recorder::Get().Log();
    size_t n = 0;
    while (expected[n].window) ++n;
    // The lengths must agree, so unexpected messages at the end fail as well. The loop then stops
    // at the first row that differs.
    bool ok = n == log.size();
    for (size_t i = 0; ok && i < n; ++i) {
        const Logged& l = log[i];
        ok = Recorder::Get().NameOf(l.hwnd) == expected[i].window && l.msg == expected[i].msg &&
             (!expected[i].checkMp1 || SHORT1FROMMP(l.mp1) == expected[i].mp1Low);
    }
    if (ok) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "\n  " << std::left;
    char line[160];
    std::snprintf(line, sizeof(line), "%-3s %-34s %s\n", "#", "expected", "actual");
    out << line;
    // Runs to the longer of the two lists and fills the shorter with "-": two rows expected and
    // three logged give a third line with "-" under expected.
    for (size_t i = 0; i < std::max(n, log.size()); ++i) {
        std::string e = i < n ? std::string(expected[i].window) + " " + MsgName(expected[i].msg) : "-";
        if (i < n && expected[i].checkMp1) e += " (" + std::to_string(expected[i].mp1Low) + ")";
        std::string a = i < log.size() ? Recorder::Get().NameOf(log[i].hwnd) + " " + MsgName(log[i].msg) + " (" +
                                             std::to_string(SHORT1FROMMP(log[i].mp1)) + ")"
                                       : "-";
        // An overlong name is cut off at the size of the line buffer.
        std::snprintf(line, sizeof(line), "  %-3zu %-34s %s\n", i, e.c_str(), a.c_str());
        out << line;
    }
    return ::testing::AssertionFailure() << out.str();
}

namespace {

// One temporary system prefix for the whole test program, so that laying
// out the system never touches the user's own.
const std::filesystem::path& TestPrefix() {
    static const std::filesystem::path prefix = [] {
        // mkdtemp writes the chosen name into this array, so it can't be a string literal. The
        // path returned below copies the name before the array goes away.
        char tmpl[] = "/tmp/wintest-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        return std::filesystem::path(dir ? dir : "/tmp/wintest-prefix");
    }();
    return prefix;
}

}  // namespace

void WinTest::SetUp() {
    // The prefix and the clock come before WinInitialize, so the system starts up on the test's
    // directory and at the same fixed time in every test.
    pm::dos::SetPrefixForTesting(TestPrefix());
    pm::clock::UseVirtual(pm::clock::LocalMsFromDate(2026, 1, 1, 12, 0, 0, 0));
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, NULLHANDLE);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_NE(hmq_, NULLHANDLE);
    // CS_MOVENOTIFY is what makes moved windows get WM_MOVE; tests that expect it in the log
    // depend on this style.
    ASSERT_TRUE(WinRegisterClass(hab_, kRecClass, RecorderProc, CS_MOVENOTIFY, 8));
    Recorder::Get().Clear();
    Recorder::Get().ResetIgnored();
    Recorder::Get().ResetHandlers();
    // Reading the last error also resets it, so a test does not start with one left by the setup.
    WinGetLastError(hab_);
}

void WinTest::TearDown() {
    // Handlers go first: they may refer to locals of the finished test, and messages sent while
    // the queue is torn down must not reach them. The queue is then destroyed before the anchor
    // block it belongs to.
    Recorder::Get().ResetHandlers();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    pm::clock::UseReal();
}

HWND WinTest::Create(const char* name, HWND parent, ULONG style, LONG x, LONG y, LONG cx, LONG cy, HWND owner,
                     ULONG id) {
    HWND h = WinCreateWindow(parent, kRecClass, name, style, x, y, cx, cy, owner, HWND_TOP, id, nullptr, nullptr);
    // The handle is known only once creation returns. Messages logged during creation still show
    // the name, because the log stores handles and looks names up when read.
    Recorder::Get().Name(h, name);
    return h;
}

int WinTest::Pump() {
    int n = 0;
    QMSG q;
    // The cap ends the loop even if handlers keep posting new messages. WM_QUIT also ends it, and
    // is removed from the queue without being dispatched or counted.
    while (n < 10000 && WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        if (q.msg == WM_QUIT) break;
        WinDispatchMsg(hab_, &q);
        ++n;
    }
    return n;
}

}  // namespace wintest
