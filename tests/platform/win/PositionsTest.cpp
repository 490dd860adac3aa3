// WinSetWindowPos and its notifications, z-order, visibility, mapping
// points, hit testing by point, and the frame's minimize/maximize/restore.
#include "support/WinTest.h"

#include "win/WindowTree.h"

namespace pm::test {
namespace {

using Positions = WinTest;

// Moves, sizes, orders and hides windows through WinSetWindowPos and checks both the messages sent
// and the state that queries report afterwards. Most tests are tables of cases; some give each
// case a fresh window, while the z-order and frame tables run on the same windows, so their rows
// depend on the ones before and must keep their order. Coordinates are relative to the parent,
// with y growing upwards from the bottom.
TEST_F(Positions, NotificationsFollowWhatChanged) {
    struct Case {
        const char* what;
        ULONG fl;
        LONG x, y, cx, cy;
        // The rows end at {0}, so a case may use fewer than the array holds.
        Row expected[6];
    };
    const Case cases[] = {
        {"size",
         SWP_SIZE,
         0,
         0,
         50,
         60,
         {To("w", WM_ADJUSTWINDOWPOS), To("w", WM_WINDOWPOSCHANGED), To("w", WM_SIZE), {0}}},
        {"move (CS_MOVENOTIFY class)",
         SWP_MOVE,
         10,
         20,
         0,
         0,
         {To("w", WM_ADJUSTWINDOWPOS), To("w", WM_WINDOWPOSCHANGED), To("w", WM_MOVE), {0}}},
        {"same size again", SWP_SIZE, 0, 0, 100, 100, {To("w", WM_ADJUSTWINDOWPOS), To("w", WM_WINDOWPOSCHANGED), {0}}},
        {"no adjust", SWP_SIZE | SWP_NOADJUST, 0, 0, 70, 70, {To("w", WM_WINDOWPOSCHANGED), To("w", WM_SIZE), {0}}},
        {"hide", SWP_HIDE, 0, 0, 0, 0, {To("w", WM_SHOW).Mp1Low(FALSE), To("w", WM_WINDOWPOSCHANGED), {0}}},
    };
    for (const Case& c : cases) {
        // A new window for each case starts at the default size of 100 by 100, which the "same
        // size again" case relies on to get no WM_SIZE.
        HWND w = Create("w");
        Recorder::Get().Clear();
        ASSERT_TRUE(WinSetWindowPos(w, HWND_TOP, c.x, c.y, c.cx, c.cy, c.fl)) << c.what;
        EXPECT_TRUE(Log().Matches("notifications follow what changed", c.expected)) << c.what;
        WinDestroyWindow(w);
    }
}

TEST_F(Positions, SizeCarriesOldAndNewSizes) {
    HWND w = Create("w", HWND_DESKTOP, WS_VISIBLE, 0, 0, 30, 40);
    Recorder::Get().Clear();
    WinSetWindowPos(w, NULLHANDLE, 0, 0, 50, 60, SWP_SIZE);
    const auto& log = Recorder::Get().Log();
    // WM_SIZE is searched for because other notifications precede it in the log. The old size is
    // in mp1 and the new one in mp2, with the width in the low half and the height in the high
    // half.
    auto it = std::find_if(log.begin(), log.end(), [](const Logged& l) { return l.msg == WM_SIZE; });
    ASSERT_NE(it, log.end());
    EXPECT_EQ(SHORT1FROMMP(it->mp1), 30);
    EXPECT_EQ(SHORT2FROMMP(it->mp1), 40);
    EXPECT_EQ(SHORT1FROMMP(it->mp2), 50);
    EXPECT_EQ(SHORT2FROMMP(it->mp2), 60);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(w, &swp));
    EXPECT_EQ(swp.cx, 50);
    EXPECT_EQ(swp.cy, 60);
}

TEST_F(Positions, ZOrderTopBottomAndBehindASibling) {
    HWND parent = Create("p", HWND_DESKTOP, WS_VISIBLE, 0, 0, 200, 200);
    HWND a = Create("a", parent), b = Create("b", parent), c = Create("c", parent);
    // Each new child is created on top: c b a.
    auto order = [&] {
        // Spells the z-order from top to bottom by joining the names of the children.
        std::string s;
        for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) s += Recorder::Get().NameOf(h);
        return s;
    };
    EXPECT_EQ(order(), "cba");
    struct Case {
        HWND hwnd;
        HWND behind;
        const char* want;
    };
    // Each row starts from the order the last one left: cba, a to the top gives acb, a to the
    // bottom gives cba, a behind c gives cab, b to the top gives bca.
    const Case cases[] = {{a, HWND_TOP, "acb"}, {a, HWND_BOTTOM, "cba"}, {a, c, "cab"}, {b, HWND_TOP, "bca"}};
    for (const Case& k : cases) {
        ASSERT_TRUE(WinSetWindowPos(k.hwnd, k.behind, 0, 0, 0, 0, SWP_ZORDER));
        EXPECT_EQ(order(), k.want);
    }
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), a);
    EXPECT_EQ(WinQueryWindow(a, QW_PREV), c);
    // This window's parent is the desktop, so it is no sibling of a and cannot serve as a place in
    // that z-order.
    HWND other = Create("o");
    EXPECT_FALSE(WinSetWindowPos(a, other, 0, 0, 0, 0, SWP_ZORDER)) << "behind a window of another parent";
}

// A bottom-most window (the desktop's) stays beneath its siblings, whatever
// z-order either side asks for.
TEST_F(Positions, BottomMostWindowStaysBeneathItsSiblings) {
    HWND parent = Create("p", HWND_DESKTOP, WS_VISIBLE, 0, 0, 200, 200);
    HWND d = Create("d", parent), a = Create("a", parent), b = Create("b", parent);
    // d was created first and is already lowest; the mark is what keeps it there in the moves
    // below.
    ASSERT_TRUE(pm::win::SetBottomMost(d));
    auto order = [&] {
        std::string s;
        for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) s += Recorder::Get().NameOf(h);
        return s;
    };
    EXPECT_EQ(order(), "bad");
    struct Case {
        HWND hwnd;
        HWND behind;
        const char* want;
    };
    // Requests that would pass d still succeed but stop just above it. From bad, b to the bottom
    // gives abd; d to the top changes nothing; a behind d lands above d, giving bad; b behind a
    // gives abd.
    const Case cases[] = {{b, HWND_BOTTOM, "abd"}, {d, HWND_TOP, "abd"}, {a, d, "bad"}, {b, a, "abd"}};
    for (const Case& k : cases) {
        ASSERT_TRUE(WinSetWindowPos(k.hwnd, k.behind, 0, 0, 0, 0, SWP_ZORDER));
        EXPECT_EQ(order(), k.want);
    }
    // A window created after the mark obeys it too: c starts on top, and moving it to the bottom
    // puts it between b and d.
    HWND c = Create("c", parent);
    ASSERT_TRUE(WinSetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(order(), "abcd");
}

TEST_F(Positions, MapPointsAndWindowFromPoint) {
    HWND top = Create("top", HWND_DESKTOP, WS_VISIBLE, 100, 100, 200, 200);
    HWND child = Create("child", top, WS_VISIBLE, 10, 20, 50, 50);
    HWND hidden = Create("hidden", top, 0, 100, 100, 50, 50);
    POINTL p{5, 5};
    // The child's origin on the desktop is (100 + 10, 100 + 20), so (5, 5) becomes (115, 125).
    // Mapping that into top takes off 100 each way and leaves (15, 25).
    ASSERT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, &p, 1));
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 125);
    ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, top, &p, 1));
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 25);
    struct Case {
        POINTL pt;
        BOOL fChildren;
        HWND want;
    };
    // Points are in top's coordinates. The child covers x 10 to 60 and y 20 to 70, so it is hit at
    // (15, 25), and as a direct child it is found without fChildren too. (300, 300) lies outside
    // top, which is 200 by 200.
    const Case cases[] = {
        {{15, 25}, TRUE, child},        {{15, 25}, FALSE, child}, {{5, 5}, TRUE, top},
        {{120, 120}, TRUE, top},  // the hidden child is not hit
        {{300, 300}, TRUE, NULLHANDLE},
    };
    for (const Case& c : cases) {
        POINTL pt = c.pt;
        EXPECT_EQ(WinWindowFromPoint(top, &pt, c.fChildren), c.want) << c.pt.x << "," << c.pt.y;
    }
    (void)hidden;
}

TEST_F(Positions, FrameMinimizeMaximizeRestoreKeepsNormalPosition) {
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "F", 0, NULLHANDLE, 1, nullptr);
    // Sets the normal position that the later states have to remember.
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 50, 60, 300, 200, SWP_MOVE | SWP_SIZE));
    struct Case {
        ULONG fl;
        ULONG wantFl;
        LONG x, y, cx, cy;  // -1: not checked
    };
    const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER),
               by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    // Maximizing pushes the side borders off the screen: x is -b and the width grows by b on both
    // sides. Restoring comes after both other states and must still give 50, 60, 300, 200, not the
    // maximized rectangle.
    const Case cases[] = {
        {SWP_MAXIMIZE, SWP_MAXIMIZE, -b, -by, cxScreen + 2 * b, -1},
        {SWP_MINIMIZE, SWP_MINIMIZE, -1, -1, -1, -1},
        {SWP_RESTORE, 0, 50, 60, 300, 200},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, c.fl));
        SWP swp;
        ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
        EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), c.wantFl) << c.fl;
        if (c.x != -1) {
            EXPECT_EQ(swp.x, c.x) << c.fl;
        }
        if (c.y != -1) {
            EXPECT_EQ(swp.y, c.y) << c.fl;
        }
        if (c.cx != -1) {
            EXPECT_EQ(swp.cx, c.cx) << c.fl;
        }
        if (c.cy != -1) {
            EXPECT_EQ(swp.cy, c.cy) << c.fl;
        }
        if (c.wantFl) {
            // The normal position travels in the reserved fields.
            EXPECT_EQ(SHORT(LOUSHORT(swp.ulReserved1)), 50);
            // The low half of the first field is the normal x, 50, and the high half of the second
            // is the normal height, 200. The casts to SHORT keep the sign of positions left of or
            // below the origin.
            EXPECT_EQ(SHORT(HIUSHORT(swp.ulReserved2)), 200);
        }
    }
}

TEST_F(Positions, FrameLaysOutControlsAndClientOnSize) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecClass, "Title", 0, NULLHANDLE, 7, &client);
    ASSERT_TRUE(frame && client);
    EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 7u);
    // The frame was created without WS_VISIBLE, so the layout has to follow the size even while
    // the frame is hidden.
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 400, 300, SWP_SIZE | SWP_MOVE));
    // The sides of the border are SV_CXSIZEBORDER wide, its top and bottom
    // SV_CYSIZEBORDER high.
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER),
               by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    const LONG th = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(client, &swp));
    EXPECT_EQ(swp.x, b);
    EXPECT_EQ(swp.y, by);
    EXPECT_EQ(swp.cx, 400 - 2 * b);
    // The title bar sits directly on the client: by + (300 - 2 * by - th) is 300 - by - th, the
    // title's y checked below.
    EXPECT_EQ(swp.cy, 300 - 2 * by - th);
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    ASSERT_TRUE(WinQueryWindowPos(title, &swp));
    EXPECT_EQ(swp.y, 300 - by - th);
    EXPECT_EQ(swp.cy, th);
    EXPECT_TRUE(WinWindowFromID(frame, FID_SYSMENU));
    EXPECT_TRUE(WinWindowFromID(frame, FID_MINMAX));
    // The four are the title bar, the system menu, the min/max control and the client; the size
    // border adds no window of its own. The child count at the end agrees.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), 4u);
    // The frame's text is the title bar's.
    char buf[32];
    WinQueryWindowText(frame, sizeof(buf), buf);
    EXPECT_STREQ(buf, "Title");
    WinSetWindowText(frame, "New");
    WinQueryWindowText(title, sizeof(buf), buf);
    EXPECT_STREQ(buf, "New");
    pm::win::WindowInfo info;
    ASSERT_TRUE(pm::win::QueryWindowInfo(frame, &info));
    EXPECT_EQ(info.className, "#1");
    EXPECT_EQ(info.text, "New");
    EXPECT_EQ(info.children.size(), 4u);
}

}  // namespace
}  // namespace pm::test
