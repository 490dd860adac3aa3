// The window manager's own records: anchor blocks, queues, classes and
// windows, and the handle table that maps HWND values to windows.
//
// A window handle is (generation << 16) | slot. Slots are reused; the
// generation changes each time, so a handle kept after its window died no
// longer matches and every call that takes it fails with PMERR_INVALID_HWND.
//
// Threads: the window tree belongs to the thread that created each window
// and is only changed there. Other threads may post (WinPostMsg,
// WinPostQueueMsg, PostInput, WakeMessageLoop); those paths take g_lock,
// which also guards the queues and the slot table's changes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pmwin.h"
#include "Region.h"

namespace pm::win {

struct Queue;
struct AnchorBlock;

struct WindowClass {
    std::string name;  // "#N" for a WC_* class
    PFNWP pfn = nullptr;
    ULONG flStyle = 0;  // CS_*
    ULONG cbWindowData = 0;
};

struct Window {
    HWND hwnd = NULLHANDLE;
    const WindowClass* cls = nullptr;
    PFNWP pfn = nullptr;
    ULONG style = 0;
    USHORT id = 0;
    Window* parent = nullptr;
    HWND hwndOwner = NULLHANDLE;
    std::vector<Window*> children;      // z-order, topmost first
    LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent's coordinates
    std::vector<uintptr_t> words;       // pointer-sized slots
    std::string text;
    Queue* queue = nullptr;
    RectList invalid;  // window coordinates
    bool destroying = false;
    bool createDone = false;
    // Frames: the normal position while minimized or maximized.
    LONG xRestore = 0, yRestore = 0, cxRestore = 0, cyRestore = 0;
    HWND hwndLastFocus = NULLHANDLE;  // top-level windows: focus to give back on activation
    HWND hwndHelp = NULLHANDLE;       // the help instance associated with it (kQwlHelpInstance)
    bool bottomMost = false;          // stays beneath its siblings (the Workplace Shell's desktop)
};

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

// ---- handles (Handles.cpp)
// Resolves a handle, including HWND_DESKTOP and HWND_OBJECT; nullptr when
// stale or bad. Sets no error.
Window* Find(HWND hwnd);
// As Find, but sets PMERR_INVALID_HWND on failure.
Window* Check(HWND hwnd);
HWND AllocHandle(Window* w);
void FreeHandle(HWND hwnd);  // caller holds g_lock
Window* Desktop();
Window* ObjectWindow();
void SetDesktop(Window* desktop, Window* object);

// ---- errors (Errors.cpp): the one place that records a thread's error.
void SetError(USHORT error);
// Sets the whole value, severity included: for tests of programs that report
// values the window manager itself never sets.
void SetErrorId(ERRORID id);

// ---- anchor blocks and queues (AnchorBlock.cpp)
AnchorBlock* CurrentAnchorBlock();
Queue* CurrentQueue();
Queue* QueueFromHandle(HMQ hmq);  // caller holds g_lock
std::vector<Queue*> AllQueues();  // caller holds g_lock
// Makes sure the window system exists (display, desktop); true when it does.
bool EnsureSystem();

// ---- classes (Classes.cpp)
const WindowClass* FindClass(PCSZ pszClass);
std::string ClassNameOf(PCSZ pszClass);  // "#N" for WC_* values
void RegisterSystemClasses();
bool IsFrame(const Window* w);

// ---- messages (MessageQueue.cpp)
MRESULT Send(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2);
bool PostToQueue(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool ignoreLimit);
// Removes every queued message and timer of a window that is going away.
void PurgeWindow(HWND hwnd);

// ---- tree helpers (Tree.cpp)
bool IsDescendant(const Window* w, const Window* ancestor);  // w == ancestor counts
Window* TopLevelOf(Window* w);                               // the child of the desktop that holds w
void Unlink(Window* w);
// Puts w among parent's children behind hwndInsertBehind (HWND_TOP,
// HWND_BOTTOM or a sibling); bottom-most windows stay beneath all others.
void LinkAt(Window* parent, Window* w, HWND hwndInsertBehind);
POINTL ScreenOrigin(const Window* w);
bool IsShown(const Window* w);  // visible, and every ancestor too
Window* OwnerOf(const Window* w);
Window* ChildWithId(const Window* parent, USHORT id);

// ---- positions (WindowPos.cpp)
bool SetPos(Window* w, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);

// ---- painting (Paint.cpp)
void InvalidateWindowRect(Window* w, const RECTL* rcl, bool includeChildren);
// Invalidates what lies under a screen rectangle (a window moved away).
void InvalidateScreenRect(const RECTL& rcl);
Window* FindPaintWindow(Queue* q, HWND hwndFilter);
void ForgetPaint(Window* w);

// ---- focus (Focus.cpp)
void FocusLost(Window* dying);  // a window that is being destroyed held focus or activation

// ---- timers (Timers.cpp)
int64_t Now64();
// Time until the queue's next timer (ms, >= 0), or -1 when it has none.
int64_t MsUntilNextTimer(Queue* q);  // caller holds g_lock
bool TakeDueTimer(Queue* q, HWND hwndFilter, ULONG first, ULONG last, QMSG* out, bool remove);

// ---- input (Input.cpp)
// Translates the oldest raw input event into its messages, with the focus and
// the pointer's window as they are now; false when none is waiting. Input is
// taken one event at a time, when the messages before it have been handled:
// the keys typed after a click go to the window that the click focused.
bool TranslateNextInput();
POINTL PointerPos();

// ---- hooks (Hooks.cpp)
bool CallInputHooks(HAB hab, QMSG* qmsg, ULONG fs);

bool InFilter(ULONG msg, ULONG first, ULONG last);

}  // namespace pm::win
