// Shared pieces of the window manager tests: a recording window class that
// logs into the one message log, a fixture with an anchor block and a queue on the
// virtual clock, and a watchdog for every test that pumps the loop.
#pragma once

#include "support/MessageLog.h"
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

namespace pm::test {

inline constexpr const char kRecClass[] = "WinTest Recorder";

// What the recorder saw, kept in the one message log; rows of expected
// sequences name their windows as given to Name().
using Logged = Seen;
inline std::string MsgName(ULONG msg) { return MessageName(msg); }

class Recorder {
public:
    static Recorder& Get();
    void Clear() { pm::test::Log().Clear(); }
    void Name(HWND hwnd, const std::string& name) { pm::test::Log().Name(hwnd, name); }
    std::string NameOf(HWND hwnd) const { return pm::test::Log().NameOf(hwnd); }
    // Messages left out of the log (WM_PAINT and friends by default).
    void Ignore(ULONG msg) { ignored_.push_back(msg); }
    void ResetIgnored();
    void Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    const std::vector<Logged>& Log() const { return pm::test::Log().Log(); }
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
    std::vector<ULONG> ignored_;
    std::map<HWND, Handler> handlers_;
    Handler anyHandler_;
};

MRESULT EXPENTRY RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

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

}  // namespace pm::test
