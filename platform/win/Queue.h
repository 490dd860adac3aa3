// The window manager's records of message queues, their timers and anchor
// blocks, and the one lock that guards what other threads may touch.
//
// Threads: the window tree belongs to the thread that created each window
// and is only changed there. Other threads may post (WinPostMsg,
// WinPostQueueMsg, PostInput, WakeMessageLoop); those paths take g_lock,
// which also guards the queues and the handle table's changes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "pmwin.h"

namespace pm::win {

struct AnchorBlock;

struct Timer {
    HWND hwnd;
    ULONG id;
    ULONG period;
    int64_t due;
};

struct SentMessage;

struct Queue {
    HMQ hmq = NULLHANDLE;
    AnchorBlock* hab = nullptr;
    std::thread::id thread;
    size_t limit = 0;
    std::deque<QMSG> posted;        // guarded by g_lock
    std::deque<QMSG> input;         // translated input, guarded by g_lock
    std::deque<SentMessage*> sent;  // from other threads, guarded by g_lock
    std::vector<Timer> timers;      // guarded by g_lock
    ULONG nextTimerId = TID_USERMAX + 1;
    uint64_t endRequestsSeen = 0;  // ending signals handled (win/EndProgram.h)
};

struct AnchorBlock {
    HAB hab = NULLHANDLE;
    std::thread::id thread;
    Queue* queue = nullptr;
    int initCount = 0;
};

// The one lock (see above) and the condition every waiting loop waits on.
extern std::mutex g_lock;
extern std::condition_variable g_wake;
extern uint64_t g_wakeCount;  // guarded by g_lock; bumped by every wake-up

}  // namespace pm::win
