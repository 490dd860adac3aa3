// Shared pieces of the window manager tests: a recording window class, the
// message-sequence tables, a fixture with an anchor block and a queue on the
// virtual clock, and a watchdog for every test that pumps the loop.
#pragma once

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os2.h"

namespace wintest {

inline constexpr const char kRecClass[] = "WinTest Recorder";

struct Logged {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

// One row of an expected sequence: the window by name (as given to Name()),
// the message, and optionally the low 16 bits of mp1 to check.
struct Expect {
    const char* window;  // nullptr closes the table
    ULONG msg;
    bool checkMp1 = false;
    ULONG mp1Low = 0;
};

std::string MsgName(ULONG msg);

class Recorder {
public:
    static Recorder& Get();
    void Clear() { log_.clear(); }
    void Name(HWND hwnd, const std::string& name) { names_[hwnd] = name; }
    std::string NameOf(HWND hwnd) const;
    // Messages left out of the log (WM_PAINT and friends by default).
    void Ignore(ULONG msg) { ignored_.push_back(msg); }
    void ResetIgnored();
    void Add(const Logged& l);
    const std::vector<Logged>& Log() const { return log_; }
    // Per-window reaction run before WinDefWindowProc; returning true with a
    // result skips the default.
    using Handler = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT*)>;
    void OnMessage(HWND hwnd, Handler h) { handlers_[hwnd] = std::move(h); }
    void OnAny(Handler h) { anyHandler_ = std::move(h); }
    Handler HandlerFor(HWND hwnd) const;
    void ResetHandlers() {
        handlers_.clear();
        anyHandler_ = nullptr;
    }

private:
    std::vector<Logged> log_;
    std::map<HWND, std::string> names_;
    std::vector<ULONG> ignored_;
    std::map<HWND, Handler> handlers_;
    Handler anyHandler_;
};

MRESULT EXPENTRY RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Checks the recorded log against a table closed by a {nullptr} row; on a
// mismatch prints expected and actual side by side.
::testing::AssertionResult SequenceIs(const Expect* expected);

using Watchdog = pm::test::Watchdog;

class WinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND Create(const char* name, HWND parent = HWND_DESKTOP, ULONG style = WS_VISIBLE, LONG x = 0, LONG y = 0,
                LONG cx = 100, LONG cy = 100, HWND owner = NULLHANDLE, ULONG id = 0);
    // Dispatches everything waiting (peek loop); returns how many.
    int Pump();

    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    Watchdog watchdog_{30, "a message was lost or a loop never ended"};
};

}  // namespace wintest
