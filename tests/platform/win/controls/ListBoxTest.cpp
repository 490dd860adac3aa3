// List box: order, selection, item text, Enter and double click, keys.
#include <algorithm>
#include <cstring>

#include "support/OwnerFixture.h"

using namespace pm::test;

namespace {

constexpr ULONG kId = 402;

class ListBox : public OwnerFixture {
protected:
    // By default the items are sorted as they go in, so their indexes need not follow the order of
    // the argument; pass LIT_END to keep that order.
    HWND MakeList(const std::vector<const char*>& items, LONG where = LIT_SORTASCENDING) {
        HWND hwnd = Create(WC_LISTBOX, "", 0, kId, nullptr, 200, 120);
        // MPFROMSHORT keeps 16 bits, so a negative LIT_* value arrives as a zero-extended word and
        // the list has to recognise it in that form.
        for (const char* s : items) WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(where), MPFROMP(s));
        return hwnd;
    }
    // The index shares one parameter with the buffer size, 16 bits each, so this helper reaches
    // items up to 65535 only. Tests with longer lists need the whole-index macros instead.
    static std::string Text(HWND hwnd, LONG i) {
        char sz[64] = {};
        WinSendMsg(hwnd, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), MPFROMP(sz));
        return sz;
    }
};

// The rows build on each other: m; A m; A m z; A b m z; then "end" is appended at 4 and "first"
// goes in at 0. A changed row shifts the indexes expected after it.
TEST_F(ListBox, SortedInsertionReturnsIndexes) {
    HWND hwnd = Create(WC_LISTBOX, "", 0, kId, nullptr, 200, 120);
    ASSERT_NE(hwnd, NULLHANDLE);
    // clang-format off
    struct { const char* text; LONG where; LONG index; } const rows[] = {
        {"m.bmp", LIT_SORTASCENDING, 0}, {"A.bmp", LIT_SORTASCENDING, 0}, {"z.bmp", LIT_SORTASCENDING, 2},
        {"b.bmp", LIT_SORTASCENDING, 1}, {"end", LIT_END, 4},             {"first", 0, 0},
        {nullptr, 0, 0},
    };
    // clang-format on
    for (auto* r = rows; r->text; ++r)
        EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(r->where), MPFROMP(r->text)))), r->index)
            << r->text;
    // Index 99 lies past the end, so the insertion is refused and the count below stays at 6.
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(99), MPFROMP("x")))), LIT_ERROR);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, 0, 0)), 6u);
    EXPECT_EQ(Text(hwnd, 1), "A.bmp");
}

TEST_F(ListBox, QueryItemTextTruncatesToTheHighWordLength) {
    HWND hwnd = MakeList({"abcdefgh"});
    char sz[16];
    // The filler makes any byte the list writes beyond its allowance visible.
    std::memset(sz, '#', sizeof sz);
    // The length of 4 includes the terminating zero, so three characters are copied, and the
    // returned count leaves the zero out.
    LONG cch = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 4), MPFROMP(sz))));
    EXPECT_EQ(cch, 3);
    EXPECT_STREQ(sz, "abc");
    EXPECT_EQ(sz[4], '#');  // nothing written past the given length
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(0), 0))), 8);
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(5), 0))), LIT_ERROR);
}

TEST_F(ListBox, SingleSelectionReplacesAndNotifies) {
    HWND hwnd = MakeList({"a", "b", "c"});
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))), LIT_NONE);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE))));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE))));
    // A failed selection must leave item 2 selected and send no notification.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwnd, LM_SELECTITEM, MPFROMSHORT(7), MPFROMSHORT(TRUE))));
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))), 2);
    // Deleting an item before the selection keeps the same item selected.
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_DELETEITEM, MPFROMSHORT(0), 0))), 2);
    // "c" moved from index 2 to 1 when "a" was deleted, and the selection moved with it.
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))), 1);
    // Only the two successful selections notify; the index shift caused by the deletion does not.
    const Row expected[] = {
        {WM_CONTROL, MAKEULONG(kId, LN_SELECT), hwnd},
        {WM_CONTROL, MAKEULONG(kId, LN_SELECT), hwnd},
        {0},
    };
    EXPECT_TRUE(Log().Matches("single selection replaces and notifies", expected));
}

TEST_F(ListBox, KeysMoveTheSelectionAndEnterNotifies) {
    HWND hwnd = MakeList({"apple", "banana", "cherry", "blue"});  // apple banana blue cherry
    VKey(hwnd, VK_DOWN);
    VKey(hwnd, VK_END);
    // End left the selection on cherry at 3, so the search wraps past the end to banana at 1.
    Type(hwnd, 'b');  // the next item starting with b, round the list
    // Case is ignored and the search goes on from the item after the selected one, so this reaches
    // blue at 2 and does not stay on banana.
    Type(hwnd, 'B');
    VKey(hwnd, VK_ENTER);
    VKey(hwnd, VK_TAB);  // not the list's: the owner sees it
    // Down, End, "b" and "B" each give one LN_SELECT; Enter becomes LN_ENTER and is not forwarded
    // as a WM_CHAR.
    const Row expected[] = {
        {WM_CONTROL, MAKEULONG(kId, LN_SELECT), hwnd},
        {WM_CONTROL, MAKEULONG(kId, LN_SELECT), hwnd},
        {WM_CONTROL, MAKEULONG(kId, LN_SELECT), hwnd},
        {WM_CONTROL, MAKEULONG(kId, LN_SELECT), hwnd},
        {WM_CONTROL, MAKEULONG(kId, LN_ENTER), hwnd},
        {WM_CHAR, MAKEULONG(KC_VIRTUALKEY, 1), MAKEULONG(0, VK_TAB)},
        {0},
    };
    EXPECT_TRUE(Log().Matches("keys move the selection and enter notifies", expected));
    EXPECT_EQ(Text(hwnd, LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)))), "blue");
}

TEST_F(ListBox, ClickSelectsAndDoubleClickEnters) {
    HWND hwnd = MakeList({"one", "two"});
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    // Window coordinates grow upwards, so the first row lies just under yTop.
    MPARAM mpTop = MPFROM2SHORT(10, rcl.yTop - 4);  // inside the first row
    // The four messages are those of a real double click, where the second press arrives as
    // WM_BUTTON1DBLCLK in place of a second WM_BUTTON1DOWN.
    WinSendMsg(hwnd, WM_BUTTON1DOWN, mpTop, 0);
    WinSendMsg(hwnd, WM_BUTTON1UP, mpTop, 0);
    WinSendMsg(hwnd, WM_BUTTON1DBLCLK, mpTop, 0);
    WinSendMsg(hwnd, WM_BUTTON1UP, mpTop, 0);
    // Focus notices are dropped because this test is about selection and entering alone. The
    // notification code is the high word of mp1, the control's id the low word.
    Log().EraseIf([](const pm::test::Seen& s) {
        return s.msg == WM_CONTROL &&
               (SHORT2FROMMP(MPFROMLONG(s.mp1)) == LN_SETFOCUS || SHORT2FROMMP(MPFROMLONG(s.mp1)) == LN_KILLFOCUS);
    });
    const Row expected[] = {
        {WM_CONTROL, MAKEULONG(kId, LN_SELECT), hwnd},
        {WM_CONTROL, MAKEULONG(kId, LN_ENTER), hwnd},
        {0},
    };
    EXPECT_TRUE(Log().Matches("click selects and double click enters", expected));
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))), 0);
}

TEST_F(ListBox, SearchStringFlags) {
    // LIT_END keeps the items in the order given, so the results in the table are positions in
    // this list.
    HWND hwnd = MakeList({"Alpha", "alphabet", "beta", "Gamma"}, LIT_END);
    // Without LSS_PREFIX or LSS_SUBSTRING the whole text must match, and case counts only with
    // LSS_CASESENSITIVE. So "ALPHA" finds item 0, while a case-sensitive "alpha" finds nothing:
    // "Alpha" differs in case and "alphabet" is longer.
    struct {
        USHORT fs;
        const char* text;
        LONG found;
    } const rows[] = {
        {0, "ALPHA", 0},
        {LSS_CASESENSITIVE, "alpha", LIT_NONE},
        {LSS_PREFIX, "alphab", 1},
        {LSS_SUBSTRING, "MM", 3},
        {LSS_SUBSTRING | LSS_CASESENSITIVE, "MM", LIT_NONE},
        {0, nullptr, 0},
    };
    for (auto* r = rows; r->text; ++r)
        EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_SEARCHSTRING, MPFROM2SHORT(r->fs, LIT_FIRST), MPFROMP(r->text)))),
                  r->found)
            << r->text;
}

TEST_F(ListBox, HandlesAndTopIndex) {
    HWND hwnd = MakeList({"a", "b", "c"}, LIT_END);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, LM_SETITEMHANDLE, MPFROMSHORT(1), MPFROMLONG(0xCAFE))));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMHANDLE, MPFROMSHORT(1), 0)), 0xCAFEu);
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYTOPINDEX, 0, 0))), 0);
    WinSendMsg(hwnd, LM_DELETEALL, 0, 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, 0, 0)), 0u);
    // An empty list has no top item, so the answer changes from 0 to LIT_NONE.
    EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYTOPINDEX, 0, 0))), LIT_NONE);
}

TEST_F(ListBox, HundredThousandSortedInsertsFinish) {
    HWND hwnd = Create(WC_LISTBOX, "", 0, kId, nullptr, 200, 120);
    const int n = 100000;
    char sz[32];
    for (int i = 0; i < n; ++i) {
        // 7919 shares no factor with 100000, so each number comes up exactly once, in scrambled
        // order: 0, 7919, 15838 and so on. The largest product, 99999 * 7919 = 791892081, still
        // fits an int. The zero padding makes text order equal number order, which is why item
        // 12345 must be F012345.BMP.
        std::snprintf(sz, sizeof sz, "F%06d.BMP", (i * 7919) % n);
        WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(sz));
    }
    ASSERT_EQ(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, 0, 0)), ULONG(n));
    EXPECT_EQ(Text(hwnd, 0), "F000000.BMP");
    EXPECT_EQ(Text(hwnd, 12345), "F012345.BMP");  // within the 16-bit index of LM_QUERYITEMTEXT
}

// Items past 16 bits: every message that names an item reaches it through
// the whole index, and PM's own forms of the LIT_* values keep their meaning.
TEST_F(ListBox, WholeIndexesReachEveryItem) {
    HWND hwnd = Create(WC_LISTBOX, "", 0, kId, nullptr, 200, 120);
    const LONG n = 70000;
    char sz[32];
    for (LONG i = 0; i < n; ++i) {
        // Five digits hold every number up to 69999, so each name is 6 characters long and,
        // appended in order, item i is named after its own index.
        std::snprintf(sz, sizeof sz, "I%05ld", (long)i);
        WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(sz));
    }
    ASSERT_EQ(LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, 0, 0))), n);
    auto text = [hwnd](LONG i) {
        char buf[32] = "";
        WinSendMsg(hwnd, LM_QUERYITEMTEXT, MPFROMLBINDEXSHORT(i, sizeof buf), MPFROMP(buf));
        return std::string(buf);
    };
    auto name = [](LONG i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "I%05ld", (long)i);
        return std::string(buf);
    };
    // The cast to LONG lets replies be compared with negative values such as LIT_NONE.
    auto send = [hwnd](ULONG msg, MPARAM mp1, MPARAM mp2 = 0) {
        return LONG(LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2)));
    };
    // 0xFFFC..0xFFFF are LIT_* values in PM's form; 65536 and 69999 have the
    // low words of 0 and 4,463.
    for (LONG i : {LONG(4463), LONG(32767), LONG(32768), LONG(65532), LONG(65534), LONG(65535), LONG(65536), n - 1}) {
        // Puts the index into the message of any check that fails in this round.
        SCOPED_TRACE(i);
        EXPECT_EQ(text(i), name(i));
        EXPECT_EQ(send(LM_QUERYITEMTEXTLENGTH, MPFROMLBINDEX(i)), 6);
        // Names are unique, so a search starting next to the item and one starting from the top of
        // the list must both end at i.
        EXPECT_EQ(send(LM_SEARCHSTRING, MPFROMSHORTLBINDEX(LSS_CASESENSITIVE, i - 1), MPFROMP(name(i).c_str())), i);
        EXPECT_EQ(send(LM_SEARCHSTRING, MPFROMSHORTLBINDEX(0, LIT_FIRST), MPFROMP(name(i).c_str())), i);
        EXPECT_TRUE(send(LM_SELECTITEM, MPFROMLBINDEX(i), MPFROMSHORT(TRUE)));
        // LIT_FIRST is sent as a 16-bit word here and as a whole value on the next line, and both
        // have to mean the same.
        EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), i);
        EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMLBINDEX(LIT_FIRST)), i);
        EXPECT_TRUE(send(LM_SETITEMHANDLE, MPFROMLBINDEX(i), MPFROMLONG(0xC0DE0000u + ULONG(i & 0xFFFF))));
        EXPECT_EQ(ULONG(send(LM_QUERYITEMHANDLE, MPFROMLBINDEX(i))), 0xC0DE0000u + ULONG(i & 0xFFFF));
        EXPECT_TRUE(send(LM_SETTOPINDEX, MPFROMLBINDEX(i)));
        const LONG top = send(LM_QUERYTOPINDEX, 0);
        // Near the end of the list the top index may stay below i, as for 69999, but by no more
        // than 19 rows.
        EXPECT_TRUE(top <= i && top > i - 20) << "top " << top;  // the last rows fill the view
        // The new item takes index i and pushes the old one to i + 1, which the two text checks
        // below confirm.
        EXPECT_EQ(send(LM_INSERTITEM, MPFROMLBINDEX(i), MPFROMP("NEW")), i);
        EXPECT_EQ(text(i), "NEW");
        EXPECT_EQ(text(i + 1), name(i));
        EXPECT_TRUE(send(LM_SETITEMTEXT, MPFROMLBINDEX(i), MPFROMP("SET")));
        EXPECT_EQ(text(i), "SET");
        // The reply is the number of items left: n + 1 after the insertion, n again now. Each
        // round must restore the list like this, since the next one relies on item i being named
        // after i.
        EXPECT_EQ(send(LM_DELETEITEM, MPFROMLBINDEX(i)), n);
        EXPECT_EQ(text(i), name(i));
    }
    // LIT_NONE with FALSE clears the selection left by the last round.
    EXPECT_TRUE(send(LM_SELECTITEM, MPFROMLBINDEX(LIT_NONE), MPFROMSHORT(FALSE)));
    EXPECT_EQ(send(LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), LIT_NONE);
    // PM's forms: LIT_END from a zero-extended 16-bit word, and a whole one.
    EXPECT_EQ(send(LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("LAST")), n);
    EXPECT_EQ(send(LM_INSERTITEM, MPFROMLBINDEX(LIT_END), MPFROMP("LATER")), n + 1);
    // The two appended items make n + 2 in all, so the last valid index is n + 1 and this one is
    // just past the end.
    EXPECT_EQ(send(LM_SELECTITEM, MPFROMLBINDEX(n + 2), MPFROMSHORT(TRUE)), FALSE);
    EXPECT_EQ(text(n), "LAST");
    EXPECT_EQ(text(n + 1), "LATER");
}

}  // namespace

namespace {

// QWL_USER of a control is the program's: using it leaves the control whole.
TEST_F(OwnerFixture, ProgramsOwnWindowWordOnControls) {
    // Only the address matters; the value is neither read nor changed.
    int cookie = 0;
    struct Case {
        PSZ pszClass;
        ULONG style;
    } cases[] = {{WC_LISTBOX, 0}, {WC_ENTRYFIELD, 0}, {WC_BUTTON, BS_PUSHBUTTON}, {WC_STATIC, SS_TEXT}};
    for (const Case& c : cases) {
        HWND hwnd = Create(c.pszClass, "text", c.style, 9);
        ASSERT_TRUE(WinSetWindowPtr(hwnd, QWL_USER, &cookie));
        EXPECT_EQ(WinQueryWindowPtr(hwnd, QWL_USER), &cookie);
        char sz[16] = "";
        // Setting and reading the text after the word is taken shows that the control still works
        // and does not keep its own state there.
        WinSetWindowText(hwnd, "still");
        WinQueryWindowText(hwnd, sizeof sz, sz);
        EXPECT_STREQ(sz, "still");
        WinDestroyWindow(hwnd);
    }
    // For the list box the items are checked too: an insertion after the word is set must still be
    // counted.
    HWND hwndList = Create(WC_LISTBOX, "", 0, 10);
    WinSetWindowPtr(hwndList, QWL_USER, &cookie);
    WinSendMsg(hwndList, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP("one"));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 1u);
}

}  // namespace
