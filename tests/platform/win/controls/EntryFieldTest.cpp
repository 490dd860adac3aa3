// Entry field: notifications for typing, the text limit, and the keys it
// passes on to its owner.
#include "support/OwnerFixture.h"

using namespace pm::test;

namespace {

constexpr ULONG kId = 404;

class EntryField : public OwnerFixture {};

TEST_F(EntryField, TypingNotifiesChangeAndEnterReachesTheOwner) {
    HWND hwnd = Create(WC_ENTRYFIELD, "", ES_AUTOSCROLL | ES_MARGIN, kId);
    ASSERT_NE(hwnd, NULLHANDLE);
    Type(hwnd, 'a');
    // The caret starts somewhere in a field that now holds one letter. Whichever way it goes, the
    // expected table has no row for this key, neither a WM_CONTROL nor a forwarded WM_CHAR.
    VKey(hwnd, VK_LEFT);     // moves only: no notification
    VKey(hwnd, VK_NEWLINE);  // not for the field: the owner sees it
    // The release has to be forwarded as well as the press, with KC_KEYUP still set, so the owner
    // gets two WM_CHAR rows.
    Key(hwnd, KC_VIRTUALKEY | KC_KEYUP, 0, VK_NEWLINE);
    const Row expected[] = {
        {WM_CONTROL, MAKEULONG(kId, EN_CHANGE), hwnd},
        {WM_CHAR, MAKEULONG(KC_VIRTUALKEY, 1), MAKEULONG(0, VK_NEWLINE)},
        {WM_CHAR, MAKEULONG(KC_VIRTUALKEY | KC_KEYUP, 1), MAKEULONG(0, VK_NEWLINE)},
        {0},
    };
    EXPECT_TRUE(Log().Matches("typing notifies change and enter reaches the owner", expected));
}

TEST_F(EntryField, ControlDataSetsTheLimitAndOverflowIsRefused) {
    // The creation data carries a limit of 2 characters and an empty selection at 0.
    ENTRYFDATA efd{sizeof(ENTRYFDATA), 2, 0, 0};
    HWND hwnd = Create(WC_ENTRYFIELD, "", 0, kId, &efd);
    ASSERT_NE(hwnd, NULLHANDLE);
    Type(hwnd, 'x');
    Type(hwnd, 'y');
    Type(hwnd, 'z');
    // "x" and "y" fill the limit and report EN_CHANGE each; "z" would be the third character, so
    // it reports EN_OVERFLOW and no change.
    const Row expected[] = {
        {WM_CONTROL, MAKEULONG(kId, EN_CHANGE), hwnd},
        {WM_CONTROL, MAKEULONG(kId, EN_CHANGE), hwnd},
        {WM_CONTROL, MAKEULONG(kId, EN_OVERFLOW), hwnd},
        {0},
    };
    EXPECT_TRUE(Log().Matches("control data sets the limit and overflow is refused", expected));
    char sz[16] = {};
    WinQueryWindowText(hwnd, sizeof sz, sz);
    EXPECT_STREQ(sz, "xy");
}

TEST_F(EntryField, SetTextLimitAndQueryChanged) {
    HWND hwnd = Create(WC_ENTRYFIELD, "start", 0, kId);
    ASSERT_NE(hwnd, NULLHANDLE);
    // Text given at creation does not count as a change.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwnd, EM_QUERYCHANGED, 0, 0)));
    // The limit goes up first so that all 100 characters fit under 128 and the length check below
    // sees them uncut.
    WinSendMsg(hwnd, EM_SETTEXTLIMIT, MPFROMSHORT(128), 0);
    std::string longText(100, 'p');
    EXPECT_TRUE(WinSetWindowText(hwnd, longText.c_str()));
    EXPECT_EQ(WinQueryWindowTextLength(hwnd), 100);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, EM_QUERYCHANGED, 0, 0)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwnd, EM_QUERYCHANGED, 0, 0)));  // the query resets it
}

TEST_F(EntryField, SelectionByKeysAndReplaceByTyping) {
    HWND hwnd = Create(WC_ENTRYFIELD, "hello", 0, kId);
    ASSERT_NE(hwnd, NULLHANDLE);
    WinSendMsg(hwnd, EM_SETSEL, MPFROM2SHORT(5, 5), 0);
    // With Shift the anchor stays at 5 while the caret steps 5, 4, 3, which leaves "lo" selected.
    VKey(hwnd, VK_LEFT, KC_SHIFT);
    VKey(hwnd, VK_LEFT, KC_SHIFT);
    // The reply packs the lower end in the low word and the upper end in the high word.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, EM_QUERYSEL, 0, 0)), MAKEULONG(3, 5));
    Type(hwnd, '!');
    char sz[16] = {};
    WinQueryWindowText(hwnd, sizeof sz, sz);
    EXPECT_STREQ(sz, "hel!");
    // Delete at the start turns "hel!" into "el!", then Backspace at the end leaves "el".
    VKey(hwnd, VK_HOME);
    VKey(hwnd, VK_DELETE);
    VKey(hwnd, VK_END);
    VKey(hwnd, VK_BACKSPACE);
    WinQueryWindowText(hwnd, sizeof sz, sz);
    EXPECT_STREQ(sz, "el");
}

TEST_F(EntryField, ReadOnlyRefusesTypingButAnswersDialogCode) {
    HWND hwnd = Create(WC_ENTRYFIELD, "fixed", ES_READONLY, kId);
    ASSERT_NE(hwnd, NULLHANDLE);
    Type(hwnd, 'x');
    VKey(hwnd, VK_BACKSPACE);
    char sz[16] = {};
    WinQueryWindowText(hwnd, sizeof sz, sz);
    EXPECT_STREQ(sz, "fixed");
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, 0, 0)), ULONG(DLGC_ENTRYFIELD));
    // With only the end row in the table, the refused keys may leave neither a notification nor a
    // WM_CHAR passed on to the owner.
    const Row none[] = {{0}};
    EXPECT_TRUE(Log().Matches("read only refuses typing but answers dialog code (none)", none));
}

}  // namespace
