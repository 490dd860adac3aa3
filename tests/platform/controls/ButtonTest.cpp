// Buttons: commands and help from push buttons, check boxes, radio groups,
// mnemonics and dialog codes; statics' dialog code and mnemonics.
#include "platform/controls/MessageLog.h"

using namespace pmtest;

namespace {

// Fixture for the button tests. Each test gets a new owner window and an empty log from
// OwnerFixture, drives its controls by messages, then compares the log with a table of expected
// rows.
class Button : public OwnerFixture {
protected:
    // The check state is the low word of the reply: 0 for unchecked, 1 for checked.
    static USHORT Check(HWND hwnd) { return SHORT1FROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, 0, 0)); }
    // Both messages are sent, so the button has handled them on return. The point (2, 2) lies
    // inside the 200 by 24 control that Create makes by default. Notices that are sent are logged
    // by then; posted commands reach the log only after Pump.
    void Click(HWND hwnd) {
        WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(2, 2), 0);
        WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(2, 2), 0);
    }
};

TEST_F(Button, PushButtonPostsCommandAndHelpButtonPostsHelp) {
    HWND hwndOk = Create(WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT, DID_OK);
    HWND hwndHelp = Create(WC_BUTTON, "Help", BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS, 485);
    Click(hwndOk);
    Click(hwndHelp);
    // The space bar press and release together must give one command, the third row below, whose
    // source flag is FALSE because no pointer was used.
    Key(hwndOk, KC_VIRTUALKEY, ' ', VK_SPACE);
    Key(hwndOk, KC_VIRTUALKEY | KC_KEYUP, ' ', VK_SPACE);
    EXPECT_TRUE(Log().empty());  // commands are posted, not sent
    Pump(hab);
    const Expected expected[] = {
        {WM_COMMAND, DID_OK, MAKEULONG(CMDSRC_PUSHBUTTON, TRUE)},
        {WM_HELP, 485, MAKEULONG(CMDSRC_PUSHBUTTON, TRUE)},
        {WM_COMMAND, DID_OK, MAKEULONG(CMDSRC_PUSHBUTTON, FALSE)},
        {0, 0, 0},
    };
    // The window passed here matters only to rows that use kSender; this table has none, so one
    // call can check the rows of both buttons.
    EXPECT_TRUE(Matches(expected, hwndOk));
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP), hwndHelp);  // BS_NOPOINTERFOCUS keeps the focus where it was
}

TEST_F(Button, ReleaseOutsideIsNoClick) {
    HWND hwnd = Create(WC_BUTTON, "Go", BS_PUSHBUTTON, 7);
    WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(2, 2), 0);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, BM_QUERYHILITE, 0, 0)));
    // The point (500, 500) is outside the 200 by 24 button, so the release that follows must not
    // count as a click.
    WinSendMsg(hwnd, WM_MOUSEMOVE, MPFROM2SHORT(500, 500), 0);
    WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(500, 500), 0);
    // Without dispatching the queue, a command posted by mistake would stay unseen and the empty
    // table would match anyway.
    Pump(hab);
    const Expected none[] = {{0, 0, 0}};
    EXPECT_TRUE(Matches(none, hwnd));
}

TEST_F(Button, AutoCheckBoxTogglesBeforeNotifying) {
    HWND hwnd = Create(WC_BUTTON, "At lockup time", BS_AUTOCHECKBOX | WS_TABSTOP, 501);
    Click(hwnd);
    EXPECT_EQ(Check(hwnd), 1);
    // BM_CLICK acts like the mouse click: it turns the check from 1 back to 0 and adds a second,
    // equal row to the log.
    WinSendMsg(hwnd, BM_CLICK, MPFROMSHORT(TRUE), 0);
    EXPECT_EQ(Check(hwnd), 0);
    HWND hwndPlain = Create(WC_BUTTON, "Plain", BS_CHECKBOX, 502);
    Click(hwndPlain);
    EXPECT_EQ(Check(hwndPlain), 0);  // a plain check box leaves its state to the owner
    // The control's id is in the low word of mp1 and the notification code in the high word. No
    // Pump is needed first, as these notices are sent.
    const Expected expected[] = {
        {WM_CONTROL, MAKEULONG(501, BN_CLICKED), kAnyMp},
        {WM_CONTROL, MAKEULONG(501, BN_CLICKED), kAnyMp},
        {WM_CONTROL, MAKEULONG(502, BN_CLICKED), kAnyMp},
        {0, 0, 0},
    };
    EXPECT_TRUE(Matches(expected, hwnd));
}

// Two groups: the first has no WS_GROUP on its radio buttons, so it runs from
// the first sibling to the static with WS_GROUP; the second starts there.
TEST_F(Button, AutoRadioButtonsClearTheirGroupOnly) {
    // Create puts each window at the bottom of its siblings, so creation order is the order in
    // which groups are formed.
    HWND r1 = Create(WC_BUTTON, "No timed", BS_AUTORADIOBUTTON, 492);
    HWND r2 = Create(WC_BUTTON, "Timed", BS_AUTORADIOBUTTON, 491);
    Create(WC_STATIC, "Other:", SS_TEXT | WS_GROUP, 0xFFFF);
    HWND r3 = Create(WC_BUTTON, "None", BS_AUTORADIOBUTTON, 511);
    HWND r4 = Create(WC_BUTTON, "Auto", BS_AUTORADIOBUTTON, 514);
    // Checked in advance, so that a click in the first group that cleared too much would show as
    // r3 losing its check.
    WinSendMsg(r3, BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    Click(r1);
    EXPECT_EQ(Check(r1), 1);
    Click(r2);
    struct { HWND hwnd; USHORT check; } const states[] = {{r1, 0}, {r2, 1}, {r3, 1}, {r4, 0}, {NULLHANDLE, 0}};
    for (auto* s = states; s->hwnd; ++s) EXPECT_EQ(Check(s->hwnd), s->check) << WinQueryWindowUShort(s->hwnd, QWS_ID);
    // The index counts from 0 within the group, so r2 gives 1. The cast to SHORT keeps a negative
    // reply negative.
    EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(r1, BM_QUERYCHECKINDEX, 0, 0))), 1);
    // Checking by message also clears the others of an auto radio group.
    WinSendMsg(r4, BM_SETCHECK, MPFROMSHORT(TRUE), 0);
    EXPECT_EQ(Check(r3), 0);
    // Only the two clicks are listed: setting a check by message must not notify the owner.
    const Expected expected[] = {
        {WM_CONTROL, MAKEULONG(492, BN_CLICKED), kAnyMp},
        {WM_CONTROL, MAKEULONG(491, BN_CLICKED), kAnyMp},
        {0, 0, 0},
    };
    EXPECT_TRUE(Matches(expected, r1));
}

TEST_F(Button, DialogCodesAndMnemonics) {
    HWND hwndDef = Create(WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT, 1);
    HWND hwndBox = Create(WC_BUTTON, "~Log", BS_AUTOCHECKBOX, 2);
    HWND hwndRadio = Create(WC_BUTTON, "~Auto", BS_AUTORADIOBUTTON, 3);
    HWND hwndText = Create(WC_STATIC, "~Path:", SS_TEXT | DT_MNEMONIC, 4);
    HWND hwndPlain = Create(WC_STATIC, "~Path:", SS_TEXT, 5);
    // The letters 'o' and 'L' cover matching in either case, and 'x' is a letter that "~Auto" does
    // not mark. The row with a null handle ends the loop.
    struct { HWND hwnd; ULONG code; char mnemonic; BOOL fMatch; } const rows[] = {
        {hwndDef, DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_DEFAULT, 'o', TRUE},
        {hwndBox, DLGC_BUTTON | DLGC_CHECKBOX, 'L', TRUE},
        {hwndRadio, DLGC_BUTTON | DLGC_RADIOBUTTON, 'x', FALSE},
        {hwndText, DLGC_STATIC, 'p', TRUE},
        {hwndPlain, DLGC_STATIC, 'p', FALSE},  // without DT_MNEMONIC the tilde is plain text
        {NULLHANDLE, 0, 0, 0},
    };
    for (auto* r = rows; r->hwnd; ++r) {
        EXPECT_EQ(LONGFROMMR(WinSendMsg(r->hwnd, WM_QUERYDLGCODE, 0, 0)), r->code) << r->code;
        EXPECT_EQ(LONGFROMMR(WinSendMsg(r->hwnd, WM_MATCHMNEMONIC, MPFROMCHAR(r->mnemonic), 0)), r->fMatch)
            << r->mnemonic;
    }
    // Taking away the default state must drop DLGC_DEFAULT from the code and leave the other two
    // bits.
    WinSendMsg(hwndDef, BM_SETDEFAULT, MPFROMSHORT(FALSE), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndDef, WM_QUERYDLGCODE, 0, 0)), ULONG(DLGC_BUTTON | DLGC_PUSHBUTTON));
}

TEST_F(Button, StaticTextGoesThroughWindowParams) {
    HWND hwnd = Create(WC_STATIC, "File Path:", SS_TEXT | DT_VCENTER, 403);
    char sz[8] = {};
    // The 8-byte buffer holds 7 characters and the terminating zero, which the returned count
    // leaves out; the full text has 10.
    EXPECT_EQ(WinQueryWindowText(hwnd, sizeof sz, sz), 7);
    EXPECT_STREQ(sz, "File Pa");
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 10);
    WinSetWindowText(hwnd, "Other");
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 5);
}

}  // namespace
