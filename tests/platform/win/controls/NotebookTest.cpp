// The notebook: page order and failed insertions, page queries, the
// BKN_PAGESELECTED notices of every way of turning a page, page windows
// sized to the page area and shown only on top, deletion, texts.
#include <cstring>
#include <string>

#include "display/Display.h"
#include "platform/win/controls/BookTest.h"

using namespace pm::test;

namespace {

constexpr USHORT kBook = 410;
constexpr LONG kCx = 400, kCy = 300;
constexpr LONG kTabCx = 80, kTabCy = 22, kButton = 20;

class Notebook : public BookFixture {
protected:
    void SetUp() override {
        BookFixture::SetUp();
        hwndBook = WinCreateWindow(hwndOwner, WC_NOTEBOOK, "", WS_VISIBLE | BKS_MAJORTABRIGHT | BKS_BACKPAGESBR, 0, 0,
                                   kCx, kCy, hwndOwner, HWND_TOP, kBook, nullptr, nullptr);
        ASSERT_NE(hwndBook, NULLHANDLE);
        Send(BKM_SETDIMENSIONS, MPFROM2SHORT(kTabCx, kTabCy), MPFROMSHORT(BKA_MAJORTAB));
        Send(BKM_SETDIMENSIONS, MPFROM2SHORT(0, 0), MPFROMSHORT(BKA_MINORTAB));
        Send(BKM_SETDIMENSIONS, MPFROM2SHORT(kButton, kButton), MPFROMSHORT(BKA_PAGEBUTTON));
        Log().Clear();
    }
    ULONG Send(ULONG msg, MPARAM mp1, MPARAM mp2) { return LONGFROMMR(WinSendMsg(hwndBook, msg, mp1, mp2)); }
    ULONG Insert(ULONG idRef, USHORT style, USHORT order) {
        return Send(BKM_INSERTPAGE, MPFROMLONG(idRef), MPFROM2SHORT(style, order));
    }
    // Pages with major tabs, last after last, with tab texts.
    std::vector<ULONG> Pages(std::initializer_list<const char*> tabs, USHORT style = BKA_MAJOR | BKA_AUTOPAGESIZE) {
        std::vector<ULONG> ids;
        for (const char* tab : tabs) {
            ids.push_back(Insert(0, style, BKA_LAST));
            Send(BKM_SETTABTEXT, MPFROMLONG(ids.back()), MPFROMP(tab));
        }
        Log().Clear();
        return ids;
    }
    ULONG Top() { return Send(BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_TOP, 0)); }
    std::vector<ULONG> Order() {
        std::vector<ULONG> ids;
        for (ULONG id = Send(BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0)); id && ids.size() < 100;
             id = Send(BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, 0)))
            ids.push_back(id);
        return ids;
    }
    RECTL PageRect() {
        RECTL rcl{0, 0, 0, 0};
        WinQueryWindowRect(hwndBook, &rcl);
        Send(BKM_CALCPAGERECT, MPFROMP(&rcl), MPFROMLONG(TRUE));
        return rcl;
    }
    // The middle of the k-th major tab: tabs stand down the right edge from
    // the top, inside a margin of two pels.
    void ClickTab(int k) {
        RECTL rcl{};
        WinQueryWindowRect(hwndBook, &rcl);
        Click(hwndBook, rcl.xRight - 2 - kTabCx / 2, rcl.yTop - 2 - kTabCy * k - kTabCy / 2);
    }
    // The page buttons stand under the page area at its right end, the
    // forward button last.
    void ClickPageButton(bool fForward) {
        RECTL page = PageRect();
        Click(hwndBook, page.xRight - kButton / 2 - (fForward ? 0 : kButton), page.yBottom - 16);
    }
    HWND PageWindow(const char* name) {
        HWND hwnd =
            WinCreateWindow(hwndBook, "BookTestOwner", name, 0, 5, 5, 30, 30, hwndBook, HWND_TOP, 0, nullptr, nullptr);
        EXPECT_NE(hwnd, NULLHANDLE);
        return hwnd;
    }
    HWND hwndBook = NULLHANDLE;
};

Row Selected(ULONG idCur, ULONG idNew) { return Notice(BKN_PAGESELECTED, kBook, idCur, idNew); }

TEST_F(Notebook, InsertionOrderAndFailedInsertions) {
    // Each insertion names its reference by the index of an earlier result;
    // -1 is page id 0, -2 a page id that was never handed out.
    struct Case {
        const char* name;
        USHORT order;
        int ref;
        bool fOk;
    };
    // clang-format off
    const Case cases[] = {
        {"A", BKA_LAST, -1, true},  {"B", BKA_LAST, -1, true},   {"C", BKA_FIRST, -1, true},
        {"D", BKA_NEXT, 0, true},   {"E", BKA_PREV, 2, true},    {"F", BKA_NEXT, -1, false},
        {"G", BKA_PREV, -2, false}, {"H", BKA_NEXT, 1, true},    {"I", 0, -1, false},
        {"J", BKA_TOP, -1, false},  {nullptr, 0, 0, false},
    };
    // clang-format on
    std::vector<ULONG> ids;
    for (const Case* c = cases; c->name; ++c) {
        ULONG ref = c->ref == -1 ? 0 : c->ref == -2 ? 0x7777 : ids[size_t(c->ref)];
        ULONG id = Insert(ref, BKA_MAJOR, c->order);
        EXPECT_EQ(id != 0, c->fOk) << c->name;
        if (id) Send(BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(c->name));
        ids.push_back(id);
    }
    std::string order;
    for (ULONG id : Order()) {
        char sz[8] = {};
        BOOKTEXT bt{sz, sizeof sz};
        Send(BKM_QUERYTABTEXT, MPFROMLONG(id), MPFROMP(&bt));
        order += sz;
    }
    EXPECT_EQ(order, "ECADBH");
    EXPECT_EQ(Send(BKM_QUERYPAGECOUNT, 0, MPFROMSHORT(0)), 6u);
    EXPECT_EQ(Top(), ids[0]);  // the first page went on top by itself
    const Row none[] = {{0}};
    EXPECT_TRUE(NoticesAre("insertion order and failed insertions (none)", none));  // inserting turns no page
}

TEST_F(Notebook, PageQueriesAtTheEndsAndByStyle) {
    ULONG a = Insert(0, BKA_MAJOR, BKA_LAST);
    ULONG a1 = Insert(0, BKA_MINOR, BKA_LAST);
    ULONG a2 = Insert(0, 0, BKA_LAST);
    ULONG b = Insert(0, BKA_MAJOR, BKA_LAST);
    ULONG b1 = Insert(0, BKA_MINOR, BKA_LAST);
    const ULONG kError = ULONG(BOOKERR_INVALID_PARAMETERS);
    // clang-format off
    struct Case {
        ULONG ref;
        USHORT order, style;
        ULONG expected;
    } const cases[] = {
        {0, BKA_FIRST, 0, a},          {0, BKA_LAST, 0, b1},        {b1, BKA_NEXT, 0, 0},
        {a, BKA_PREV, 0, 0},           {0x7777, BKA_NEXT, 0, kError}, {0x7777, BKA_PREV, 0, kError},
        {a, BKA_NEXT, BKA_MAJOR, b},   {a1, BKA_NEXT, BKA_MINOR, 0}, {a, BKA_NEXT, BKA_MINOR, a1},
        {b1, BKA_PREV, BKA_MAJOR, b},  {0, BKA_TOP, 0, a},          {0, 0, 0, 0},
    };
    // clang-format on
    for (const Case* c = cases; c->order; ++c)
        EXPECT_EQ(Send(BKM_QUERYPAGEID, MPFROMLONG(c->ref), MPFROM2SHORT(c->order, c->style)), c->expected)
            << "case " << (c - cases);
    EXPECT_EQ(Send(BKM_QUERYPAGECOUNT, MPFROMLONG(a), MPFROMSHORT(BKA_MAJOR)), 3u);
    EXPECT_EQ(Send(BKM_QUERYPAGECOUNT, MPFROMLONG(a2), MPFROMSHORT(0)), 3u);
    EXPECT_EQ(Send(BKM_QUERYPAGESTYLE, MPFROMLONG(a1), 0), ULONG(BKA_MINOR));
}

TEST_F(Notebook, TurnToPageReportsEveryTurnEvenToTheTopPage) {
    auto ids = Pages({"~Program", "~Timer", "~Options"});
    EXPECT_EQ(Send(BKM_TURNTOPAGE, MPFROMLONG(ids[0]), 0), ULONG(TRUE));  // already on top
    EXPECT_EQ(Send(BKM_TURNTOPAGE, MPFROMLONG(ids[2]), 0), ULONG(TRUE));
    EXPECT_EQ(Send(BKM_TURNTOPAGE, MPFROMLONG(0x7777), 0), ULONG(FALSE));
    EXPECT_EQ(Send(BKM_TURNTOPAGE, MPFROMLONG(ids[1]), 0), ULONG(TRUE));
    const Row expected[] = {Selected(ids[0], ids[0]), Selected(ids[0], ids[2]), Selected(ids[2], ids[1]), {0}};
    EXPECT_TRUE(NoticesAre("turn to page reports every turn even to the top page", expected, hwndBook));
    EXPECT_EQ(Top(), ids[1]);
}

TEST_F(Notebook, TabClicksAndPageButtonsTurnPages) {
    auto ids = Pages({"~Program", "~Timer", "~Options", "~Compress"});
    ClickTab(2);             // Options
    ClickTab(2);             // Options again: already on top, no turn
    ClickPageButton(true);   // Compress
    ClickPageButton(true);   // the last page: the button does nothing
    ClickPageButton(false);  // Options
    ClickTab(0);             // Program
    ClickPageButton(false);  // the first page: nothing
    const Row expected[] = {
        Selected(ids[0], ids[2]), Selected(ids[2], ids[3]), Selected(ids[3], ids[2]), Selected(ids[2], ids[0]), {0}};
    EXPECT_TRUE(NoticesAre("tab clicks and page buttons turn pages", expected, hwndBook));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwndBook);  // a tab click takes the focus
}

TEST_F(Notebook, PageButtonLetGoElsewhereTurnsNothing) {
    auto ids = Pages({"~Program", "~Timer"});
    RECTL page = PageRect();
    WinSendMsg(hwndBook, WM_BUTTON1DOWN, MPFROM2SHORT(page.xRight - kButton / 2, page.yBottom - 16), 0);
    WinSendMsg(hwndBook, WM_BUTTON1UP, MPFROM2SHORT(page.xLeft + 5, page.yTop - 5), 0);
    const Row none[] = {{0}};
    EXPECT_TRUE(NoticesAre("page button let go elsewhere turns nothing (none)", none));
    EXPECT_EQ(Top(), ids[0]);
}

TEST_F(Notebook, KeyboardTurns) {
    auto ids = Pages({"~Program", "~Timer", "~Options"});
    HWND hwndPage = PageWindow("page");
    Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[0]), MPFROMHWND(hwndPage));
    // Keys sent to the page window reach the notebook (its owner) unless
    // the page uses them; fFocus gives the notebook itself the focus first.
    struct Case {
        bool fFocus;
        USHORT fs;
        USHORT ch;
        USHORT vk;
        int expected;  // index of the new top page, -1: no turn
    } const cases[] = {
        {false, KC_VIRTUALKEY | KC_ALT, 0, VK_PAGEDOWN, 1},
        {false, KC_VIRTUALKEY | KC_ALT, 0, VK_PAGEDOWN, 2},
        {false, KC_VIRTUALKEY | KC_ALT, 0, VK_PAGEDOWN, -1},  // no page after the last
        {false, KC_VIRTUALKEY, 0, VK_PAGEUP, -1},             // without Alt the page's own
        {false, KC_VIRTUALKEY | KC_ALT, 0, VK_PAGEUP, 1},
        {false, KC_CHAR, 'p', 0, -1},          // a plain letter is the page's
        {false, KC_CHAR | KC_ALT, 'p', 0, 0},  // Alt and the mnemonic
        {true, KC_VIRTUALKEY, 0, VK_DOWN, 1},  // arrows on the focused tab
        {true, KC_VIRTUALKEY, 0, VK_DOWN, 2},
        {true, KC_VIRTUALKEY, 0, VK_DOWN, -1},
        {true, KC_VIRTUALKEY, 0, VK_UP, 1},
        {true, KC_CHAR, 'o', 0, 2},            // a plain mnemonic on the tabs
        {false, KC_VIRTUALKEY, 0, VK_UP, -1},  // arrows elsewhere are not the tabs'
        {false, 0, 0, 0, 0},
    };
    std::vector<Row> expected;
    for (const Case* c = cases; c->fs; ++c) {
        const ULONG idBefore = Top();
        HWND hwndTarget = c->fFocus ? hwndBook : hwndPage;
        if (c->fFocus)
            WinSetFocus(HWND_DESKTOP, hwndBook);
        else
            WinSendMsg(hwndBook, WM_SETFOCUS, MPFROMHWND(hwndPage), MPFROMSHORT(FALSE));
        Key(hwndTarget, c->fs, c->ch, c->vk);
        const ULONG idAfter = c->expected < 0 ? idBefore : ids[size_t(c->expected)];
        EXPECT_EQ(Top(), idAfter) << "case " << (c - cases);
        if (idAfter != idBefore) expected.push_back(Selected(idBefore, idAfter));
    }
    expected.push_back(Row{0});
    EXPECT_TRUE(NoticesAre("keyboard turns", expected.data(), hwndBook));
}

TEST_F(Notebook, PageWindowsAreSizedToThePageAreaAndShownOnTop) {
    ULONG p1 = Insert(0, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST);
    ULONG p2 = Insert(0, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST);
    ULONG p3 = Insert(0, BKA_MAJOR, BKA_LAST);  // sizes its window itself
    HWND w1 = PageWindow("one"), w2 = PageWindow("two"), w3 = PageWindow("three");
    EXPECT_EQ(HWNDFROMMP(WinSendMsg(hwndBook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(p1), 0)), NULLHANDLE);
    EXPECT_EQ(Send(BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(0x7777), 0), ULONG(BOOKERR_INVALID_PARAMETERS));
    EXPECT_EQ(Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(0x7777), MPFROMHWND(w1)), ULONG(FALSE));
    Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(p1), MPFROMHWND(w1));
    Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(p2), MPFROMHWND(w2));
    Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(p3), MPFROMHWND(w3));
    EXPECT_EQ(HWNDFROMMP(WinSendMsg(hwndBook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(p2), 0)), w2);

    auto placed = [&](HWND hwnd, const RECTL& r) {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return swp.x == r.xLeft && swp.y == r.yBottom && swp.cx == r.xRight - r.xLeft && swp.cy == r.yTop - r.yBottom;
    };
    struct Shown {
        HWND hwnd;
        bool fVisible;
    };
    auto visibility = [&](std::initializer_list<Shown> want) {
        for (const Shown& s : want) EXPECT_EQ(WinIsWindowVisible(s.hwnd) != FALSE, s.fVisible) << s.hwnd;
    };
    const RECTL page = PageRect();
    EXPECT_GT(page.xRight - page.xLeft, 0);
    EXPECT_GT(page.yTop - page.yBottom, 0);
    visibility({{w1, true}, {w2, false}, {w3, false}});
    EXPECT_TRUE(placed(w1, page));

    Send(BKM_TURNTOPAGE, MPFROMLONG(p2), 0);
    visibility({{w1, false}, {w2, true}, {w3, false}});
    EXPECT_TRUE(placed(w2, page));

    // Hidden while on top (a page dialog dismissed), it is shown again once
    // the notebook paints the place it left.
    WinShowWindow(w2, FALSE);
    Pump();
    visibility({{w1, false}, {w2, true}, {w3, false}});
    EXPECT_TRUE(placed(w2, page));

    Log().Clear();
    WinSetWindowPos(hwndBook, NULLHANDLE, 0, 0, kCx + 60, kCy - 40, SWP_SIZE);
    const RECTL bigger = PageRect();
    EXPECT_EQ(bigger.xRight - bigger.xLeft, page.xRight - page.xLeft + 60);
    EXPECT_TRUE(placed(w2, bigger));
    const Row resized[] = {Notice(BKN_NEWPAGESIZE, kBook, hwndBook, 0), {0}};
    EXPECT_TRUE(NoticesAre("page windows are sized to the page area and shown on top (resized)", resized));

    Send(BKM_TURNTOPAGE, MPFROMLONG(p3), 0);
    visibility({{w1, false}, {w2, false}, {w3, true}});
    EXPECT_TRUE(placed(w3, RECTL{5, 5, 35, 35}));  // without BKA_AUTOPAGESIZE it keeps its place
    EXPECT_FALSE(placed(w1, bigger));              // a page not on top was not resized
}

TEST_F(Notebook, DeletingTheTopPageBringsUpTheNext) {
    ULONG a = Insert(0, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST);
    ULONG a1 = Insert(0, BKA_AUTOPAGESIZE, BKA_LAST);
    ULONG b = Insert(0, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST);
    ULONG c = Insert(0, BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST);
    HWND wa = PageWindow("a"), wb = PageWindow("b");
    Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(a), MPFROMHWND(wa));
    Send(BKM_SETPAGEWINDOWHWND, MPFROMLONG(b), MPFROMHWND(wb));
    Send(BKM_SETPAGEDATA, MPFROMLONG(a), MPFROMLONG(0xDA7A));
    Log().Clear();
    // A major page with BKA_TAB takes its section (a1) along.
    EXPECT_EQ(Send(BKM_DELETEPAGE, MPFROMLONG(a), MPFROMSHORT(BKA_TAB)), ULONG(TRUE));
    EXPECT_EQ(Send(BKM_DELETEPAGE, MPFROMLONG(a), MPFROMSHORT(BKA_SINGLE)), ULONG(FALSE));
    EXPECT_EQ(Top(), b);
    EXPECT_FALSE(WinIsWindowVisible(wa));
    EXPECT_TRUE(WinIsWindowVisible(wb));
    EXPECT_TRUE(WinIsWindow(hab, wa));  // the application's window is not destroyed
    EXPECT_EQ(Send(BKM_QUERYPAGECOUNT, 0, MPFROMSHORT(0)), 2u);
    EXPECT_EQ(Send(BKM_DELETEPAGE, 0, MPFROMSHORT(BKA_ALL)), ULONG(TRUE));
    EXPECT_EQ(Top(), 0u);
    const Row expected[] = {
        Notice(BKN_PAGEDELETED, kBook, wa, 0xDA7A), Notice(BKN_PAGEDELETED, kBook, 0, 0), Selected(0, b),
        Notice(BKN_PAGEDELETED, kBook, wb, 0),      Notice(BKN_PAGEDELETED, kBook, 0, 0), {0},
    };
    EXPECT_TRUE(NoticesAre("deleting the top page brings up the next", expected, hwndBook));
    (void)a1;
    (void)c;
}

TEST_F(Notebook, TabAndStatusTexts) {
    ULONG plain = Insert(0, BKA_MAJOR, BKA_LAST);
    ULONG withStatus = Insert(0, BKA_MAJOR | BKA_STATUSTEXTON, BKA_LAST);
    EXPECT_EQ(Send(BKM_SETTABTEXT, MPFROMLONG(plain), MPFROMP("~Compress")), ULONG(TRUE));
    EXPECT_EQ(Send(BKM_SETTABTEXT, MPFROMLONG(0x7777), MPFROMP("x")), ULONG(FALSE));
    struct Case {
        ULONG cb;
        const char* expected;
        ULONG length;
    } const cases[] = {{64, "~Compress", 9}, {5, "~Com", 4}, {1, "", 0}, {0, nullptr, 0}};
    for (const Case* c = cases; c->expected; ++c) {
        char sz[64];
        std::memset(sz, 'X', sizeof sz);
        BOOKTEXT bt{sz, c->cb};
        EXPECT_EQ(Send(BKM_QUERYTABTEXT, MPFROMLONG(plain), MPFROMP(&bt)), c->length) << c->cb;
        EXPECT_STREQ(sz, c->expected);
    }
    // Only a page inserted with BKA_STATUSTEXTON takes a status line.
    EXPECT_EQ(Send(BKM_SETSTATUSLINETEXT, MPFROMLONG(plain), MPFROMP("no")), ULONG(FALSE));
    EXPECT_EQ(Send(BKM_SETSTATUSLINETEXT, MPFROMLONG(withStatus), MPFROMP("Page 2 of 2")), ULONG(TRUE));
    char sz[32] = {};
    BOOKTEXT bt{sz, sizeof sz};
    EXPECT_EQ(Send(BKM_QUERYSTATUSLINETEXT, MPFROMLONG(withStatus), MPFROMP(&bt)), 11u);
    EXPECT_STREQ(sz, "Page 2 of 2");
}

TEST_F(Notebook, DimensionsAndColoursAreChecked) {
    Insert(0, BKA_MAJOR, BKA_LAST);
    const RECTL before = PageRect();
    EXPECT_EQ(Send(BKM_SETDIMENSIONS, MPFROM2SHORT(120, 30), MPFROMSHORT(BKA_MAJORTAB)), ULONG(TRUE));
    const RECTL after = PageRect();
    EXPECT_EQ(after.xRight - after.xLeft, before.xRight - before.xLeft - (120 - kTabCx));  // wider tabs, narrower page
    EXPECT_EQ(Send(BKM_SETDIMENSIONS, MPFROM2SHORT(1, 1), MPFROMSHORT(0x0040)), ULONG(FALSE));
    EXPECT_EQ(
        Send(BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND), MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX)),
        ULONG(TRUE));
    EXPECT_EQ(Send(BKM_SETNOTEBOOKCOLORS, MPFROMLONG(0x00FF00), MPFROMLONG(BKA_BACKGROUNDMAJORCOLOR)), ULONG(TRUE));
    EXPECT_EQ(Send(BKM_SETNOTEBOOKCOLORS, MPFROMLONG(1), MPFROMLONG(0x99)), ULONG(FALSE));
    // The notebook rectangle for a page area is the inverse of the page area.
    RECTL r = after;
    Send(BKM_CALCPAGERECT, MPFROMP(&r), MPFROMLONG(FALSE));
    EXPECT_EQ(r.xLeft, 0);
    EXPECT_EQ(r.yBottom, 0);
    EXPECT_EQ(r.xRight, kCx);
    EXPECT_EQ(r.yTop, kCy);
}

}  // namespace

namespace {

class NotebookDrawing : public Notebook {
protected:
    static ULONG At(LONG x, LONG y) { return pm::display::Screen().At(int(x), int(y)) & 0xFFFFFFu; }
};

TEST_F(NotebookDrawing, PageTabsBackPagesAndBinding) {
    constexpr ULONG kGreen = 0x00FF00, kBlue = 0x0000FF;
    Pages({"~Program", "~Timer"});
    Send(BKM_SETNOTEBOOKCOLORS, MPFROMLONG(kGreen), MPFROMLONG(BKA_BACKGROUNDPAGECOLOR));
    Send(BKM_SETNOTEBOOKCOLORS, MPFROMLONG(kBlue), MPFROMLONG(BKA_BACKGROUNDMAJORCOLOR));
    Pump();
    // The notebook lies at the screen's origin, so its coordinates are the screen's.
    SWP swp{};
    WinQueryWindowPos(hwndOwner, &swp);
    ASSERT_EQ(swp.x, 0);
    ASSERT_EQ(swp.y, 0);
    const RECTL page = PageRect();
    const LONG yMid = (page.yBottom + page.yTop) / 2;
    EXPECT_EQ(At((page.xLeft + page.xRight) / 2, yMid), kGreen);
    // The top page's tab is joined to the page in its colour; the other tab
    // has the major tab colour. Rows near a tab's foot hold no text.
    EXPECT_EQ(At(kCx - kTabCx / 2, kCy - 2 - kTabCy + 3), kGreen);
    EXPECT_EQ(At(kCx - kTabCx / 2, kCy - 2 - 2 * kTabCy + 3), kBlue);
    // No line parts the top page from its tab: a row just above the tab's
    // foot, under its text, is the page's colour from inside the page into the
    // tab. The other tab lies behind the page's edge and the back sheets.
    auto joined = [&](LONG y) {
        for (LONG x = page.xRight - 10; x < kCx - kTabCx / 2; ++x)
            if (At(x, y) != kGreen) return false;
        return true;
    };
    EXPECT_TRUE(joined(kCy - 2 - kTabCy + 1));
    EXPECT_FALSE(joined(kCy - 2 - 2 * kTabCy + 1));
    // A back sheet shows right of the top sheet; the binding stands at the left.
    EXPECT_EQ(At(page.xRight + 6, yMid), kGreen);
    EXPECT_NE(At(page.xLeft - 10, yMid), kGreen);
}

}  // namespace
