// The message-sequence matcher itself: what a row accepts and refuses, and
// what a failure prints. A matcher that passed everything would let every
// control and window test pass.
#include <gtest/gtest.h>

#include <string>

#include "os2.h"
#include "support/Dispatch.h"
#include "support/MessageLog.h"

namespace {

using pm::test::kAny;
using pm::test::kOptional;
using pm::test::kPosted;
using pm::test::kSent;
using pm::test::MessageLog;
using pm::test::Row;
using pm::test::To;

MRESULT EXPENTRY LoggingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= WM_USER || msg == LM_INSERTITEM || msg == BKM_TURNTOPAGE) {
        MessageLog::Get().Add(hwnd, msg, mp1, mp2);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Matcher : public ::testing::Test {
protected:
    void SetUp() override {
        hab_ = WinInitialize(0);
        ASSERT_NE(hab_, NULLHANDLE);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        ASSERT_NE(hmq_, NULLHANDLE);
        ASSERT_TRUE(WinRegisterClass(hab_, "MatcherTest", LoggingProc, 0, 0));
        hwndA_ = WinCreateWindow(HWND_DESKTOP, "MatcherTest", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1, nullptr,
                                 nullptr);
        hwndB_ = WinCreateWindow(HWND_DESKTOP, "MatcherTest", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 2, nullptr,
                                 nullptr);
        ASSERT_TRUE(hwndA_ && hwndB_);
        Log().Clear();
        Log().ForgetNames();
        Log().Name(hwndA_, "a");
        Log().Name(hwndB_, "b");
        Log().Watch(hab_, hmq_);
        // a gets WM_USER sent, then b gets WM_USER+1 posted, then a gets
        // LM_INSERTITEM sent.
        WinSendMsg(hwndA_, WM_USER, MPFROMLONG(7), MPFROMLONG(0x12345678));
        WinPostMsg(hwndB_, WM_USER + 1, MPFROMLONG(0x00090008), nullptr);
        pm::test::DispatchQueued(hab_);
        WinSendMsg(hwndA_, LM_INSERTITEM, MPFROMSHORT(LIT_END), nullptr);
    }
    void TearDown() override {
        Log().Unwatch();
        WinDestroyWindow(hwndA_);
        WinDestroyWindow(hwndB_);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }
    static MessageLog& Log() { return MessageLog::Get(); }

    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    HWND hwndA_ = NULLHANDLE;
    HWND hwndB_ = NULLHANDLE;
};

TEST_F(Matcher, RowsAcceptWhatHappenedAndRefuseTheRest) {
    struct Case {
        const char* what;
        Row rows[5];
        bool fMatches;
    };
    const Case cases[] = {
        {"messages alone", {{WM_USER}, {WM_USER + 1}, {LM_INSERTITEM}, {0}}, true},
        {"windows by name", {To("a", WM_USER), To("b", WM_USER + 1), To("a", LM_INSERTITEM), {0}}, true},
        {"a window by the wrong name", {To("b", WM_USER), To("b", WM_USER + 1), To("a", LM_INSERTITEM), {0}}, false},
        {"parameters", {{WM_USER, 7, 0x12345678}, {WM_USER + 1, 0x00090008, 0}, {LM_INSERTITEM, USHORT(LIT_END), kAny}, {0}},
         true},
        {"a wrong mp2", {{WM_USER, 7, 0x12345679}, {WM_USER + 1}, {LM_INSERTITEM}, {0}}, false},
        {"the low word of mp1", {{WM_USER}, Row{WM_USER + 1}.Mp1Low(8), {LM_INSERTITEM}, {0}}, true},
        {"a wrong low word", {{WM_USER}, Row{WM_USER + 1}.Mp1Low(9), {LM_INSERTITEM}, {0}}, false},
        {"sent and posted", {Row{WM_USER}.Sent(), Row{WM_USER + 1}.Posted(), Row{LM_INSERTITEM}.Sent(), {0}}, true},
        {"a sent message taken for posted", {Row{WM_USER}.Posted(), {WM_USER + 1}, {LM_INSERTITEM}, {0}}, false},
        {"a posted message taken for sent", {{WM_USER}, {WM_USER + 1, kAny, kAny, kSent}, {LM_INSERTITEM}, {0}},
         false},
        {"an optional row that is missing",
         {{WM_USER}, Row{WM_USER + 5}.Optional(), {WM_USER + 1}, {LM_INSERTITEM}, {0}}, true},
        {"an optional row that is there", {{WM_USER}, {WM_USER + 1, kAny, kAny, kOptional}, {LM_INSERTITEM}, {0}},
         true},
        {"an optional row at the end", {{WM_USER}, {WM_USER + 1}, {LM_INSERTITEM}, Row{WM_USER + 5}.Optional(), {0}},
         true},
        {"an optional posted row that came sent",
         {Row{WM_USER}.Posted().Optional(), {WM_USER + 1}, {LM_INSERTITEM}, {0}}, false},
        {"a missing row", {{WM_USER}, {LM_INSERTITEM}, {0}}, false},
        {"one row too many", {{WM_USER}, {WM_USER + 1}, {LM_INSERTITEM}, {WM_USER}, {0}}, false},
        {"the wrong order", {{WM_USER + 1}, {WM_USER}, {LM_INSERTITEM}, {0}}, false},
        {"nothing", {{0}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(bool(Log().Matches(c.what, c.rows)), c.fMatches) << c.what;
}

TEST_F(Matcher, FailureNamesTheTableTheWindowsAndTheMessages) {
    WinSendMsg(hwndB_, BKM_TURNTOPAGE, MPFROMLONG(3), nullptr);
    const Row rows[] = {To("a", WM_USER), Row{WM_USER + 2}.Posted(), {0}};
    const std::string text = Log().Matches("turning a page", rows).message();
    for (const char* part : {"\"turning a page\"", "a WM_USER", "WM_USER+2 posted", "b WM_USER+1", "a LM_INSERTITEM",
                             "b BKM_TURNTOPAGE", " sent", " posted"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

}  // namespace
