// The spin button: limits and the current value, arrows and keys wrapping
// at the limits with their notices, typed text (digits only, the text
// limit, read-only), and SPBM_QUERYVALUE for text in range, out of range
// and empty.
#include <string>

#include "platform/win/controls/BookTest.h"

using namespace pm::test;

namespace {

// Drives a spin button with window messages, key presses and pointer clicks, then compares its
// text and the notices logged. The fixture makes the button, and its set-up for a minutes field
// empties the log, so the expected rows hold just what a test's own steps cause. Time comes from
// the virtual clock, moved by hand, so the repeat of a held arrow needs no real waiting.
constexpr USHORT kSpin = 493;
constexpr LONG kCx = 60, kCy = 20;

class SpinButton : public BookFixture {
protected:
    HWND Create(ULONG style = SPBS_MASTER | SPBS_NUMERICONLY) {
        HWND hwnd = WinCreateWindow(hwndOwner, WC_SPINBUTTON, "", WS_VISIBLE | WS_TABSTOP | style, 10, 10, kCx, kCy,
                                    hwndOwner, HWND_TOP, kSpin, nullptr, nullptr);
        EXPECT_NE(hwnd, NULLHANDLE);
        return hwnd;
    }
    // As the Timer page sets its spin button up.
    HWND Minutes(LONG value) {
        HWND hwnd = Create();
        // The upper limit goes first, then the lower. Limits must be set before the value, since a
        // value outside the limits in force is refused.
        WinSendMsg(hwnd, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(1));
        WinSendMsg(hwnd, SPBM_SETTEXTLIMIT, MPFROMSHORT(2), 0);
        WinSendMsg(hwnd, SPBM_SETCURRENTVALUE, MPFROMLONG(value), 0);
        // Drops the notices of the set-up, so that a test sees only its own.
        Log().Clear();
        return hwnd;
    }
    static std::string Text(HWND hwnd) {
        char sz[64] = {};
        WinQueryWindowText(hwnd, sizeof sz, sz);
        return sz;
    }
    static void Type(HWND hwnd, const char* psz) {
        // The detour through unsigned char keeps a byte above 127 from being sign-extended where
        // char is signed.
        for (; *psz; ++psz) Key(hwnd, KC_CHAR, USHORT((unsigned char)*psz), 0);
    }
    static void Clear(HWND hwnd) {
        // End comes first because Backspace deletes to the left of the cursor; eight presses are
        // more than the two characters Minutes allows.
        Key(hwnd, KC_VIRTUALKEY, 0, VK_END);
        for (int i = 0; i < 8; ++i) Key(hwnd, KC_VIRTUALKEY, 0, VK_BACKSPACE);
    }
    static void Arrow(HWND hwnd, bool fUp) {
        // Window coordinates grow upwards from the bottom left, so y = 17 hits the upper arrow and
        // y = 3 the lower; x = 56 is near the right edge, where the arrows are.
        LONG y = fUp ? kCy - 3 : 3;
        WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(kCx - 4, y), 0);
        WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(kCx - 4, y), 0);
    }
};

Row Spin(USHORT code, HWND hwnd) { return Notice(code, kSpin, hwnd, 0); }

TEST_F(SpinButton, LimitsAndCurrentValue) {
    HWND hwnd = Create();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(1))), ULONG(TRUE));
    EXPECT_EQ(Text(hwnd), "1");  // the value came inside the new limits
    // Upper 1 below lower 60 is refused, and the query after it shows that the old limits stay.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, SPBM_SETLIMITS, MPFROMLONG(1), MPFROMLONG(60))), ULONG(FALSE));
    LONG upper = 0, lower = 0;
    WinSendMsg(hwnd, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
    EXPECT_EQ(upper, 60);
    EXPECT_EQ(lower, 1);
    struct Case {
        LONG value;
        BOOL fOk;
        const char* text;  // the field afterwards
    } const cases[] = {{15, TRUE, "15"}, {60, TRUE, "60"}, {61, FALSE, "60"}, {0, FALSE, "60"},
                       {1, TRUE, "1"},   {-5, FALSE, "1"}, {0, 0, nullptr}};
    // The rows run in order on one window: a refused value leaves the text of the row before, as
    // 61 leaves 60. A null text ends the table, as 0 is itself a tested value.
    for (const Case* c = cases; c->text; ++c) {
        EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, SPBM_SETCURRENTVALUE, MPFROMLONG(c->value), 0)), ULONG(c->fOk))
            << c->value;
        EXPECT_EQ(Text(hwnd), c->text) << c->value;
    }
}

TEST_F(SpinButton, ArrowsAndKeysWrapAtTheLimits) {
    HWND hwnd = Minutes(59);
    Arrow(hwnd, true);                     // 60
    Arrow(hwnd, true);                     // round to 1
    Key(hwnd, KC_VIRTUALKEY, 0, VK_DOWN);  // round to 60
    // The release brings the ENDSPIN of the first Down; the second Down is not released, so the
    // expected list ends without one.
    Key(hwnd, KC_VIRTUALKEY | KC_KEYUP, 0, VK_DOWN);
    Key(hwnd, KC_VIRTUALKEY, 0, VK_DOWN);  // 59
    EXPECT_EQ(Text(hwnd), "59");
    const Row expected[] = {
        Spin(SPBN_SETFOCUS, hwnd),
        Spin(SPBN_CHANGE, hwnd),
        Spin(SPBN_UPARROW, hwnd),
        Spin(SPBN_ENDSPIN, hwnd),
        Spin(SPBN_CHANGE, hwnd),
        Spin(SPBN_UPARROW, hwnd),
        Spin(SPBN_ENDSPIN, hwnd),
        Spin(SPBN_CHANGE, hwnd),
        Spin(SPBN_DOWNARROW, hwnd),
        Spin(SPBN_ENDSPIN, hwnd),
        Spin(SPBN_CHANGE, hwnd),
        Spin(SPBN_DOWNARROW, hwnd),
        {0},
    };
    EXPECT_TRUE(NoticesAre("arrows and keys wrap at the limits", expected));
    // The messages spin by any number of steps, round the range as often as needed.
    WinSendMsg(hwnd, SPBM_SPINUP, MPFROMLONG(2), 0);
    EXPECT_EQ(Text(hwnd), "1");
    // The range 1 to 60 has 60 values, so 120 of the 121 steps are two full rounds and the last
    // goes from 1 to 60.
    WinSendMsg(hwnd, SPBM_SPINDOWN, MPFROMLONG(121), 0);
    EXPECT_EQ(Text(hwnd), "60");
}

TEST_F(SpinButton, FocusGoesToTheFieldAndIsReported) {
    HWND hwnd = Minutes(15);
    WinSetFocus(HWND_DESKTOP, hwnd);
    const HWND hwndFocus = WinQueryFocus(HWND_DESKTOP);
    EXPECT_TRUE(WinIsChild(hwndFocus, hwnd));     // the spin field holds it
    // Delete takes the 1 from 15 and the 7 goes in before the 5. Each edit gives one CHANGE, and
    // 75 stays although it is over the limit.
    Key(hwndFocus, KC_VIRTUALKEY, 0, VK_DELETE);  // keys typed into the field itself
    Key(hwndFocus, KC_CHAR, '7', 0);
    EXPECT_EQ(Text(hwnd), "75");
    WinSetFocus(HWND_DESKTOP, hwndOwner);
    const Row expected[] = {
        Spin(SPBN_SETFOCUS, hwnd), Spin(SPBN_CHANGE, hwnd), Spin(SPBN_CHANGE, hwnd), Spin(SPBN_KILLFOCUS, hwnd), {0}};
    EXPECT_TRUE(NoticesAre("focus goes to the field and is reported", expected));
}

TEST_F(SpinButton, HeldArrowRepeatsUntilLetGo) {
    HWND hwnd = Minutes(10);
    WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(kCx - 4, kCy - 3), 0);
    Pump();
    EXPECT_EQ(Text(hwnd), "11");  // no time has passed yet
    // Pumping after each advance lets the due timer work run; the test asks only that the value
    // moved, not by how many steps.
    for (int i = 0; i < 3; ++i) {
        pm::clock::AdvanceVirtual(1000);
        Pump();
    }
    WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(kCx - 4, kCy - 3), 0);
    const std::string held = Text(hwnd);
    EXPECT_NE(held, "11");
    pm::clock::AdvanceVirtual(1000);
    Pump();
    EXPECT_EQ(Text(hwnd), held);  // let go, it stops
    EXPECT_EQ(SHORT2FROMMP(MPFROMLONG(Log().Last().mp1)), SPBN_ENDSPIN);
}

TEST_F(SpinButton, TypedTextDigitsLimitAndReadOnly) {
    HWND hwnd = Minutes(15);
    Clear(hwnd);
    Type(hwnd, "4x-2");  // letters and signs are refused, the third digit passes the limit
    Type(hwnd, "7");
    EXPECT_EQ(Text(hwnd), "42");
    Key(hwnd, KC_VIRTUALKEY, 0, VK_UP);  // spinning starts from typed text in range
    EXPECT_EQ(Text(hwnd), "43");

    HWND hwndAll = Create(SPBS_MASTER);
    Type(hwndAll, "-");
    EXPECT_EQ(Text(hwndAll), "-0");  // without SPBS_NUMERICONLY any character goes in

    HWND hwndRead = Create(SPBS_MASTER | SPBS_READONLY);
    WinSendMsg(hwndRead, SPBM_SETLIMITS, MPFROMLONG(3), MPFROMLONG(1));
    Type(hwndRead, "2");
    EXPECT_EQ(Text(hwndRead), "1");
    Arrow(hwndRead, true);  // read-only text still spins
    EXPECT_EQ(Text(hwndRead), "2");
}

TEST_F(SpinButton, QueryValueByTextAndUpdateMode) {
    // clang-format off
    struct Case {
        const char* text;
        USHORT how;
        BOOL fValid;
        LONG value;
        const char* after;  // the field after the query
    } const cases[] = {
        {"5", SPBQ_DONOTUPDATE, TRUE, 5, "5"},        {"75", SPBQ_DONOTUPDATE, FALSE, 15, "75"},
        {"", SPBQ_DONOTUPDATE, FALSE, 15, ""},        {"ab", SPBQ_DONOTUPDATE, FALSE, 15, "ab"},
        {"0", SPBQ_DONOTUPDATE, FALSE, 15, "0"},      {"07", SPBQ_DONOTUPDATE, TRUE, 7, "07"},
        {"07", SPBQ_UPDATEIFVALID, TRUE, 7, "7"},
        {"75", SPBQ_UPDATEIFVALID, FALSE, 15, "75"},  {"75", SPBQ_ALWAYSUPDATE, FALSE, 60, "60"},
        {"0", SPBQ_ALWAYSUPDATE, FALSE, 1, "1"},      {"", SPBQ_ALWAYSUPDATE, FALSE, 15, "15"},
        {nullptr, 0, 0, 0, nullptr},
    };
    // clang-format on
    for (const Case* c = cases; c->text; ++c) {
        // A fresh button for each row puts the current value back to 15, which is what a query
        // reports for text that is neither valid nor pulled to a limit.
        HWND hwnd = Minutes(15);
        // Setting the text directly gets "ab" into a field whose keys take digits only.
        WinSetWindowText(hwnd, c->text);
        LONG value = -1;
        MRESULT mr = WinSendMsg(hwnd, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, c->how));
        EXPECT_EQ(LONGFROMMR(mr), ULONG(c->fValid)) << '"' << c->text << "\" mode " << c->how;
        EXPECT_EQ(value, c->value) << '"' << c->text << "\" mode " << c->how;
        EXPECT_EQ(Text(hwnd), c->after) << '"' << c->text << "\" mode " << c->how;
        WinDestroyWindow(hwnd);
    }
}

TEST_F(SpinButton, QueryValueAsText) {
    HWND hwnd = Minutes(42);
    // Filled with X so that the closing zero must come from the query: two bytes hold the 4 and
    // the zero, and the 2 is cut off.
    char sz[2] = {'X', 'X'};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, SPBM_QUERYVALUE, MPFROMP(sz), MPFROM2SHORT(sizeof sz, SPBQ_DONOTUPDATE))),
              ULONG(TRUE));
    EXPECT_STREQ(sz, "4");  // as much as the buffer holds
}

}  // namespace
