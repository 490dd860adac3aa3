// Creation and destruction order, sending and posting, the loop and its
// ordering, WM_QUIT and WM_SAVEAPPLICATION, queue size, handles and errors.
#include "support/WinTest.h"

namespace pm::test {
namespace {

using Messages = WinTest;

// Drives the window manager through its message calls and checks which messages arrive, in what
// order and on which thread. Tests that record create named windows, act on them and compare the
// Recorder's log with a table of rows ended by {0}; clearing the log after creation keeps creation
// messages out of the table. A handler hung on the Recorder answers a message by setting the
// result and returning true. Other tests take messages off the queue themselves to see its order,
// filters and limit. The last one sends to a window that a second thread owns.
TEST_F(Messages, CreateSendsCreateThenSizeAndDestroyGoesParentFirst) {
    HWND parent = Create("parent");
    HWND child = Create("child", parent, WS_VISIBLE, 5, 5, 20, 20);
    HWND grandchild = Create("grandchild", child, WS_VISIBLE, 1, 1, 0, 0);
    ASSERT_TRUE(parent && child && grandchild);
    // Destroying the parent is enough: the descendants go with it, which is why the table ends
    // with three WM_DESTROY rows and the child's handle is dead afterwards.
    ASSERT_TRUE(WinDestroyWindow(parent));
    const Row expected[] = {
        To("parent", WM_CREATE),     To("parent", WM_SIZE),   To("child", WM_CREATE),       To("child", WM_SIZE),
        To("grandchild", WM_CREATE),  // a window of size 0 gets no WM_SIZE
        To("parent", WM_DESTROY),    To("child", WM_DESTROY), To("grandchild", WM_DESTROY), {0},
    };
    EXPECT_TRUE(Log().Matches("create sends create then size and destroy goes parent first", expected));
    EXPECT_FALSE(WinIsWindow(hab_, child));
}

TEST_F(Messages, CreateCarriesCreationRecordAndTrueRefusesCreation) {
    CREATESTRUCT seen{};
    int data = 7;
    // The handler is hung on any window because WM_CREATE arrives while WinCreateWindow is still
    // running, before the test has a handle to name. It copies the record so that the fields can
    // be checked after the call returns.
    Recorder::Get().OnAny([&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* r) {
        if (msg != WM_CREATE) return false;
        seen = *static_cast<CREATESTRUCT*>(mp2);
        EXPECT_EQ(mp1, &data);
        *r = MRFROMLONG(seen.id == 99);  // id 99 refuses
        return true;
    });
    HWND h = WinCreateWindow(HWND_DESKTOP, kRecClass, "text", WS_VISIBLE, 1, 2, 3, 4, NULLHANDLE, HWND_TOP, 42, &data,
                             nullptr);
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(seen.id, 42u);
    EXPECT_EQ(seen.x, 1);
    EXPECT_EQ(seen.y, 2);
    EXPECT_EQ(seen.cx, 3);
    EXPECT_EQ(seen.cy, 4);
    EXPECT_STREQ(seen.pszText, "text");
    EXPECT_EQ(seen.pCtlData, &data);
    // Id 99 makes the handler answer 1, which refuses the window, where id 42 gave 0 and let it
    // through. The same &data is passed because the handler checks mp1 on this WM_CREATE too.
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, kRecClass, "no", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 99, &data, nullptr),
              NULLHANDLE);
}

TEST_F(Messages, SendCallsProcedureAtOncePostWaitsForTheLoop) {
    HWND w = Create("w");
    Recorder::Get().Clear();
    Recorder::Get().OnMessage(w, [](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT* r) {
        if (msg != WM_USER) return false;
        *r = MRFROMLONG(LONGFROMMP(mp1) * 2);
        return true;
    });
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER, MPFROMLONG(21), nullptr)), 42u);
    ASSERT_TRUE(WinPostMsg(w, WM_USER + 1, nullptr, nullptr));
    // The one entry is the sent WM_USER. The posted message is still in the queue and is logged
    // when Pump dispatches it.
    EXPECT_EQ(Recorder::Get().Log().size(), 1u);
    Pump();
    const Row expected[] = {To("w", WM_USER).Sent(), To("w", WM_USER + 1).Posted(), {0}};
    EXPECT_TRUE(Log().Matches("send calls procedure at once post waits for the loop", expected));
}

TEST_F(Messages, PostedMessagesComeBeforePaintAndTimersLast) {
    HWND w = Create("w");
    Pump();  // what earlier windows left to paint
    // The timer and the invalid area are set up before the posts, so the expected order cannot
    // come from the order of the calls. A timeout of 0 makes the timer due without a wait.
    WinStartTimer(hab_, w, 1, 0);
    WinInvalidateRect(w, nullptr, FALSE);
    WinPostMsg(w, WM_USER, nullptr, nullptr);
    WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
    QMSG q;
    std::vector<ULONG> order;
    // Dispatching is part of the test: a window stays invalid until its paint is handled, and the
    // pending WM_PAINT would come up again ahead of the timer. The count stops at four because a
    // running timer can go on producing messages.
    for (int i = 0; i < 4 && WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE); ++i) {
        order.push_back(q.msg);
        WinDispatchMsg(hab_, &q);
    }
    WinStopTimer(hab_, w, 1);
    const std::vector<ULONG> want = {WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER};
    EXPECT_EQ(order, want);
}

TEST_F(Messages, FiltersSelectWindowAndRange) {
    HWND a = Create("a"), b = Create("b");
    WinPostMsg(a, WM_USER, nullptr, nullptr);
    WinPostMsg(b, WM_USER + 1, nullptr, nullptr);
    WinPostMsg(a, WM_USER + 2, nullptr, nullptr);
    QMSG q;
    // The window filter passes over the older message for a and takes the one for b.
    ASSERT_TRUE(WinPeekMsg(hab_, &q, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, ULONG(WM_USER + 1));
    // PM_NOREMOVE leaves WM_USER + 2 in the queue, so the wider range below still finds WM_USER
    // first and this message second.
    ASSERT_TRUE(WinPeekMsg(hab_, &q, NULLHANDLE, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(q.hwnd, a);
    ASSERT_TRUE(WinPeekMsg(hab_, &q, NULLHANDLE, WM_USER, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(q.msg, ULONG(WM_USER));
    ASSERT_TRUE(WinPeekMsg(hab_, &q, NULLHANDLE, WM_USER, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(q.msg, ULONG(WM_USER + 2));
    EXPECT_FALSE(WinPeekMsg(hab_, &q, NULLHANDLE, WM_USER, WM_USER + 5, PM_REMOVE));
}

TEST_F(Messages, DefaultCloseEndsTheLoopAfterSavingFrameClients) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, "Main", 0, NULLHANDLE, 400, &client);
    ASSERT_TRUE(frame && client);
    // WinCreateStdWindow made this window, not Create, so the Recorder has to be told the name
    // that the rows below look up.
    Recorder::Get().Name(client, "client");
    Recorder::Get().Clear();
    WinPostMsg(client, WM_CLOSE, nullptr, nullptr);
    QMSG q;
    int loops = 0;
    while (WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab_, &q);
        // Turns a loop that keeps getting messages without WM_QUIT into a failure.
        ASSERT_LT(++loops, 1000);
    }
    // WinGetMsg returns FALSE for WM_QUIT but still fills in q.
    EXPECT_EQ(q.msg, ULONG(WM_QUIT));
    const Row expected[] = {To("client", WM_CLOSE), To("client", WM_SAVEAPPLICATION), {0}};
    EXPECT_TRUE(Log().Matches("default close ends the loop after saving frame clients", expected));
}

TEST_F(Messages, QueueRefusesPostsBeyondItsSize) {
    // The fixture's queue is replaced by one of three messages, and hmq_ is set again so that it
    // names the live queue. The window is created afterwards, so it belongs to the new one.
    WinDestroyMsgQueue(hmq_);
    hmq_ = WinCreateMsgQueue(hab_, 3);
    ASSERT_NE(hmq_, NULLHANDLE);
    HWND w = Create("w");
    EXPECT_TRUE(WinPostMsg(w, WM_USER, nullptr, nullptr));
    EXPECT_TRUE(WinPostMsg(w, WM_USER, nullptr, nullptr));
    // A message posted to the queue without a window takes a slot like the others: two window
    // posts and this one make three, and the fourth is refused.
    EXPECT_TRUE(WinPostQueueMsg(hmq_, WM_USER, nullptr, nullptr));
    EXPECT_FALSE(WinPostMsg(w, WM_USER, nullptr, nullptr));
    QMSG q;
    ASSERT_TRUE(WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_TRUE(WinPostMsg(w, WM_USER, nullptr, nullptr));  // room again
}

TEST_F(Messages, PostFromAnotherThreadWakesTheLoop) {
    HWND w = Create("w");
    Recorder::Get().Clear();
    std::thread t([w] { WinPostMsg(w, WM_USER + 2, MPFROMLONG(5), nullptr); });
    QMSG q;
    // The range keeps other messages of the new window, such as its paint, from being returned in
    // place of the posted one. The post may come before or during the wait; both end it.
    ASSERT_TRUE(WinGetMsg(hab_, &q, NULLHANDLE, WM_USER, WM_USER + 2));
    t.join();
    EXPECT_EQ(q.hwnd, w);
    EXPECT_EQ(q.msg, ULONG(WM_USER + 2));
    EXPECT_EQ(LONGFROMMP(q.mp1), 5u);
}

TEST_F(Messages, StaleAndBadHandlesFailWithInvalidHwnd) {
    HWND w = Create("w");
    ASSERT_TRUE(WinDestroyWindow(w));
    HWND again = Create("again");  // may reuse the slot, with a new generation
    EXPECT_NE(again, w);
    // The function returns true when its call was refused, and the name labels a failure.
    struct Case {
        const char* call;
        std::function<bool()> fails;
    };
    const Case cases[] = {
        {"WinPostMsg", [&] { return !WinPostMsg(w, WM_USER, nullptr, nullptr); }},
        {"WinSetWindowPos", [&] { return !WinSetWindowPos(w, HWND_TOP, 0, 0, 1, 1, SWP_SIZE); }},
        {"WinQueryWindow", [&] { return !WinQueryWindow(w, QW_PARENT); }},
        {"WinSetWindowText", [&] { return !WinSetWindowText(w, "x"); }},
        {"WinDestroyWindow", [&] { return !WinDestroyWindow(w); }},
        {"WinSetFocus", [&] { return !WinSetFocus(HWND_DESKTOP, w); }},
        {"WinStartTimer", [&] { return !WinStartTimer(hab_, w, 1, 10); }},
        {"bad handle", [&] { return !WinShowWindow(0xDEAD0001u, TRUE); }},
    };
    for (const Case& c : cases) {
        // Reading the error clears it, so this drops whatever an earlier call left and the code
        // checked below belongs to this case.
        WinGetLastError(hab_);
        EXPECT_TRUE(c.fails()) << c.call;
        const ERRORID e = WinGetLastError(hab_);
        EXPECT_EQ(ERRORIDERROR(e), ULONG(PMERR_INVALID_HWND)) << c.call;
        EXPECT_EQ(ERRORIDSEV(e), ULONG(SEVERITY_ERROR)) << c.call;
        EXPECT_EQ(WinGetLastError(hab_), 0u) << c.call << ": the error is cleared once read";
    }
    // The calls made with the old handle, WinDestroyWindow among them, must not have reached the
    // newer window.
    EXPECT_TRUE(WinIsWindow(hab_, again));
}

// A top-level window's parent is the desktop window's own handle, which
// WinQueryDesktopWindow gives; the object window is reached from it.
TEST_F(Messages, DesktopAndObjectWindowsHaveHandlesOfTheirOwn) {
    HWND top = Create("top");
    HWND object = Create("object", HWND_OBJECT);
    const HWND hwndDesktop = WinQueryDesktopWindow(hab_, NULLHANDLE);
    EXPECT_NE(hwndDesktop, NULLHANDLE);
    // HWND_DESKTOP is a constant that calls accept for the desktop, not the handle that queries
    // return, so parents are compared with hwndDesktop.
    EXPECT_NE(hwndDesktop, HWND_DESKTOP);
    EXPECT_EQ(WinQueryWindow(top, QW_PARENT), hwndDesktop);
    EXPECT_EQ(WinQueryWindow(object, QW_PARENT), WinQueryObjectWindow(hwndDesktop));
    EXPECT_EQ(WinQueryObjectWindow(top), NULLHANDLE);
    EXPECT_EQ(WinQueryDesktopWindow(hab_, 1), NULLHANDLE) << "no device context but the screen's";
}

TEST_F(Messages, WindowWordsAreSlotsThatHoldPointers) {
    HWND w = Create("w");
    int value = 0;
    EXPECT_TRUE(WinSetWindowPtr(w, QWL_USER, &value));
    EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &value);
    EXPECT_TRUE(WinSetWindowULong(w, 4, 0x12345678));
    EXPECT_EQ(WinQueryWindowULong(w, 4), 0x12345678u);
    EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &value) << "the second slot does not overlap the first";
    // Offset 6 is the upper half of the slot at 4. The lower half keeps 0x5678, so the whole slot
    // now holds 0xBEEF5678.
    EXPECT_TRUE(WinSetWindowUShort(w, 6, 0xBEEF));
    EXPECT_EQ(WinQueryWindowUShort(w, 6), 0xBEEFu);
    EXPECT_EQ(WinQueryWindowUShort(w, 4), 0x5678u);
    EXPECT_FALSE(WinSetWindowULong(w, 8, 1)) << "past the class's 8 bytes";
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab_)), ULONG(PMERR_PARAMETER_OUT_OF_RANGE));
    EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE) & WS_VISIBLE, WS_VISIBLE);
    EXPECT_EQ(WinQueryWindowULong(w, QWL_HMQ), hmq_);
    EXPECT_EQ(WinQueryWindowPtr(w, QWP_PFNWP), reinterpret_cast<PVOID>(RecorderProc));
}

TEST_F(Messages, TextGoesThroughWindowParams) {
    HWND w = Create("w");
    Recorder::Get().Clear();
    Recorder::Get().ResetIgnored();
    EXPECT_TRUE(WinSetWindowText(w, "Hello, world"));
    EXPECT_EQ(WinQueryWindowTextLength(w), 12);
    // Six bytes take five characters and the terminator, so the text is cut to "Hello" and the
    // returned length, 5, leaves the terminator out.
    char buf[6];
    EXPECT_EQ(WinQueryWindowText(w, sizeof(buf), buf), 5);
    EXPECT_STREQ(buf, "Hello");
    const Row expected[] = {To("w", WM_SETWINDOWPARAMS), {0}};
    EXPECT_TRUE(Log().Matches("text goes through window params", expected));
}

}  // namespace
}  // namespace pm::test

namespace pm::test {
namespace {

// Doubles mp1 and adds 1 when it runs on the thread whose id QWL_USER points to. That pointer is
// followed unchecked, so it must be set before the first WM_USER; messages sent during creation
// take the default path and do not need it.
MRESULT EXPENTRY DoublerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER)
        return MRFROMLONG(
            LONGFROMMP(mp1) * 2 +
            (std::this_thread::get_id() == *static_cast<std::thread::id*>(WinQueryWindowPtr(hwnd, QWL_USER)) ? 1 : 0));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Messages, SendToAnotherThreadRunsOnThatThread) {
    std::mutex m;
    std::condition_variable cv;
    HWND other = NULLHANDLE;
    std::thread::id otherId;
    std::thread t([&] {
        // The thread needs a queue of its own before it creates the window, because a window
        // belongs to the queue of the thread that creates it.
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "WinTest Doubler", DoublerProc, 0, 4);
        HWND h = WinCreateWindow(HWND_OBJECT, "WinTest Doubler", nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                 nullptr, nullptr);
        {
            // The handle is written last and under the lock. Once the waiting thread sees it, the
            // id and the window's pointer to it are already in place.
            std::lock_guard lock(m);
            otherId = std::this_thread::get_id();
            WinSetWindowPtr(h, QWL_USER, &otherId);
            other = h;
        }
        cv.notify_all();
        // The thread must keep fetching messages, since a message sent from another thread is
        // handled while the receiver is in its message calls.
        QMSG q;
        while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &q);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    {
        std::unique_lock lock(m);
        // The condition also covers a notification that came before the wait began.
        cv.wait(lock, [&] { return other != NULLHANDLE; });
    }
    // 21 * 2, plus 1 because the procedure ran on the window's own thread.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(other, WM_USER, MPFROMLONG(21), nullptr)), 43u);
    // Ends the other thread's WinGetMsg loop, so that it destroys its queue and join can return.
    EXPECT_TRUE(WinPostMsg(other, WM_QUIT, nullptr, nullptr));
    t.join();
    EXPECT_FALSE(WinIsWindow(hab_, other)) << "the thread's windows went with its queue";
}

}  // namespace
}  // namespace pm::test
