// Menus: items by MM_* messages, and pop-up choices by click and by
// mnemonic posting WM_COMMAND (or WM_SYSCOMMAND) with CMDSRC_MENU.
#include "display/Display.h"
#include "support/OwnerFixture.h"
#include "support/ReferenceScreen.h"

using namespace pm::test;

namespace {

struct ItemRow {
    USHORT id;
    USHORT style;
    USHORT attr;
    const char* text;
};

class Menu : public OwnerFixture {
protected:
    void SetUp() override {
        OwnerFixture::SetUp();
        hwndSub = Build(HWND_DESKTOP, kHelpItems);
        hwndMenu = Build(hwndOwner, kTopItems);
        MENUITEM mi{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 420, hwndSub, 0};
        WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Help"));
    }
    HWND Build(HWND hwndParent, const ItemRow* rows) {
        HWND hwnd = WinCreateWindow(hwndParent, WC_MENU, nullptr, 0, 0, 0, 0, 0, hwndOwner, HWND_BOTTOM, FID_MENU,
                                    nullptr, nullptr);
        for (const ItemRow* r = rows; r->text; ++r) {
            MENUITEM mi{MIT_END, r->style, r->attr, r->id, NULLHANDLE, 0};
            WinSendMsg(hwnd, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(r->text));
        }
        return hwnd;
    }
    void Popup(ULONG fs = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD) {
        ASSERT_TRUE(WinPopupMenu(hwndOwner, hwndOwner, hwndMenu, 50, 50, 0, fs));
    }
    // Clicks the centre of item id of menu hwnd, through the capture window.
    void ClickItem(HWND hwnd, USHORT id) {
        RECTL rcl{};
        SHORT pos = SHORT(SHORT1FROMMR(WinSendMsg(hwnd, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(id, FALSE), 0)));
        ASSERT_GE(pos, 0);
        WinQueryWindowRect(hwnd, &rcl);
        // Items stack from the top; find the row by walking down in small steps.
        HWND hwndCapture = WinQueryCapture(HWND_DESKTOP);
        for (LONG y = rcl.yTop - 3; y > 0; y -= 2) {
            POINTL pt{rcl.xRight / 2, y};
            WinMapWindowPoints(hwnd, hwndCapture, &pt, 1);
            WinSendMsg(hwndCapture, WM_MOUSEMOVE, MPFROM2SHORT(pt.x, pt.y), 0);
            if (SHORT(SHORT1FROMMR(WinSendMsg(hwnd, MM_QUERYSELITEMID, 0, 0))) == SHORT(id)) {
                WinSendMsg(hwndCapture, WM_BUTTON1DOWN, MPFROM2SHORT(pt.x, pt.y), 0);
                WinSendMsg(hwndCapture, WM_BUTTON1UP, MPFROM2SHORT(pt.x, pt.y), 0);
                return;
            }
        }
        ADD_FAILURE() << "item " << id << " never highlighted";
    }
    static constexpr ItemRow kTopItems[] = {
        {410, MIS_TEXT, 0, "~Settings"},
        {417, MIS_TEXT, MIA_DISABLED, "~Lockup"},
        {0, 0, 0, nullptr},
    };
    static constexpr ItemRow kHelpItems[] = {
        {SC_HELPINDEX, MIS_SYSCOMMAND, 0, "Help ~index"},
        {421, MIS_TEXT, 0, "~General help"},
        {0, MIS_SEPARATOR, MIA_DISABLED, ""},
        {423, MIS_TEXT, 0, "~Product information"},
        {0, 0, 0, nullptr},
    };
    HWND hwndMenu = NULLHANDLE;
    HWND hwndSub = NULLHANDLE;
};

TEST_F(Menu, QueriesAndAttributes) {
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMCOUNT, 0, 0)), 3);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(2), 0)), 420);
    EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(hwndMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(9), 0))), MIT_ERROR);
    char sz[8] = {};
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(423, sizeof sz), MPFROMP(sz))), 7);
    EXPECT_STREQ(sz, "~Produc");  // found in the submenu, cut to the buffer
    MENUITEM mi{};
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(420, FALSE), MPFROMP(&mi))));
    EXPECT_EQ(mi.hwndSubMenu, hwndSub);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(421, FALSE), MPFROMP(&mi))));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(421, TRUE), MPFROMP(&mi))));
    WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(421, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(421, TRUE), MPFROMSHORT(0xFFFF))),
              MIA_CHECKED);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwndMenu, MM_ISITEMVALID, MPFROM2SHORT(417, TRUE), 0)));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndMenu, MM_DELETEITEM, MPFROM2SHORT(410, FALSE), 0)), 2);
}

TEST_F(Menu, ClickChoosesAndTheMenuStaysAliveHidden) {
    Popup();
    EXPECT_TRUE(WinIsWindowVisible(hwndMenu));
    ClickItem(hwndMenu, 410);
    EXPECT_FALSE(WinIsWindowVisible(hwndMenu));
    EXPECT_TRUE(WinIsWindow(hab, hwndMenu));
    Pump(hab);
    const Row expected[] = {
        {WM_MENUEND, FID_MENU, hwndMenu},
        {WM_COMMAND, 410, MAKEULONG(CMDSRC_MENU, TRUE), pm::test::kPosted},
        {0},
    };
    EXPECT_TRUE(Log().Matches("click chooses and the menu stays alive hidden", expected));
}

TEST_F(Menu, MnemonicsChooseThroughSubmenusAndSysCommandItemsPostSysCommand) {
    Popup();
    Type(hwndMenu, 'h');  // opens "~Help"
    EXPECT_TRUE(WinIsWindowVisible(hwndSub));
    Type(hwndMenu, 'I');  // "Help ~index": a system command
    Pump(hab);
    Popup();
    Type(hwndMenu, 'H');
    Type(hwndMenu, 'p');
    Pump(hab);
    const Row expected[] = {
        {WM_MENUEND, FID_MENU, hwndMenu},
        {WM_SYSCOMMAND, SC_HELPINDEX, MAKEULONG(CMDSRC_MENU, FALSE), pm::test::kPosted},
        {WM_MENUEND, FID_MENU, hwndMenu},
        {WM_COMMAND, 423, MAKEULONG(CMDSRC_MENU, FALSE), pm::test::kPosted},
        {0},
    };
    EXPECT_TRUE(Log().Matches("mnemonics choose through submenus and sys command items post sys command", expected));
}

TEST_F(Menu, DisabledItemsAndSeparatorsAreNeverChosen) {
    Popup();
    Type(hwndMenu, 'l');  // "~Lockup" is disabled
    EXPECT_TRUE(WinIsWindowVisible(hwndMenu));
    Type(hwndMenu, 'h');
    VKey(hwndMenu, VK_DOWN);  // from "Help index" to "General help"
    VKey(hwndMenu, VK_DOWN);  // over the separator to "Product information"
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndSub, MM_QUERYSELITEMID, 0, 0)), 423);
    VKey(hwndMenu, VK_ESC);  // closes the submenu
    EXPECT_FALSE(WinIsWindowVisible(hwndSub));
    VKey(hwndMenu, VK_ESC);  // dismisses
    EXPECT_FALSE(WinIsWindowVisible(hwndMenu));
    Pump(hab);
    const Row expected[] = {
        {WM_MENUEND, FID_MENU, hwndMenu},
        {0},
    };
    EXPECT_TRUE(Log().Matches("disabled items and separators are never chosen", expected));
}

// Down onto an item with a submenu opens it with nothing in it highlighted;
// the arrows still belong to the menu it hangs from until Right enters it.
TEST_F(Menu, ArrowsOntoASubmenuItemThenRightEntersIt) {
    Popup();
    struct Step {
        USHORT vk;
        HWND hwndSel;  // the menu whose highlight is checked
        USHORT idSel;
        bool fSubShown;
    };
    // clang-format off
    const Step steps[] = {
        {VK_DOWN, hwndMenu, 410, false},  {VK_DOWN, hwndMenu, 417, false},
        {VK_DOWN, hwndMenu, 420, true},   {VK_UP, hwndMenu, 417, false},
        {VK_DOWN, hwndMenu, 420, true},   {VK_RIGHT, hwndSub, SC_HELPINDEX, true},
        {VK_DOWN, hwndSub, 421, true},    {VK_LEFT, hwndMenu, 420, false},
        {0, NULLHANDLE, 0, false},
    };
    // clang-format on
    for (const Step* s = steps; s->vk; ++s) {
        VKey(hwndMenu, s->vk);
        EXPECT_EQ(USHORT(SHORT1FROMMR(WinSendMsg(s->hwndSel, MM_QUERYSELITEMID, 0, 0))), s->idSel)
            << "step " << (s - steps);
        EXPECT_EQ(bool(WinIsWindowVisible(hwndSub)), s->fSubShown) << "step " << (s - steps);
    }
}

TEST_F(Menu, ClickOutsideDismisses) {
    Popup();
    POINTL pt{399, 299};
    WinMapWindowPoints(hwndOwner, hwndMenu, &pt, 1);
    WinSendMsg(hwndMenu, WM_BUTTON1DOWN, MPFROM2SHORT(pt.x, pt.y), 0);
    EXPECT_FALSE(WinIsWindowVisible(hwndMenu));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// An item's text stands in its line as on the reference: the first letter's
// rows, from the item's top, and its mnemonic's line. The reference's item
// "~Suchen..." begins at row 195 of warp4-folder-menu-v1.bmp, its S at
// column 251; here "~Settings", whose S is as high.
TEST_F(Menu, ItemTextStandsInItsLineAsOnTheReference) {
    const pm::gpi::Surface ref = pm::test::ReferenceScreen("warp4-folder-menu-v1.bmp");
    if (ref.width == 0) GTEST_SKIP() << "the reference screens are not in " TAMRIND_FIXTURES;
    Popup();
    WinUpdateWindow(hwndMenu);
    Pump(hab);
    RECTL rclItem{};
    ASSERT_TRUE(WinSendMsg(hwndMenu, MM_QUERYITEMRECT, MPFROM2SHORT(410, FALSE), MPFROMP(&rclItem)));
    POINTL top{rclItem.xLeft, rclItem.yTop - 1};
    WinMapWindowPoints(hwndMenu, HWND_DESKTOP, &top, 1);
    const pm::gpi::Surface& screen = pm::display::Screen();
    const int yTop = screen.height - 1 - int(top.y);
    int x0 = -1;  // the first column of ink in the item
    for (int x = int(top.x); x < int(top.x) + 40 && x0 < 0; ++x)
        for (int y = yTop; y < yTop + 16; ++y)
            if (pm::test::PelFromTop(screen, x, y) == 0x000000) x0 = x;
    ASSERT_GE(x0, 0);
    // For each of the item's 16 rows, whether the first letter has ink in it.
    auto rows = [](const pm::gpi::Surface& s, int x, int y0) {
        std::string out;
        for (int y = y0; y < y0 + 16; ++y) {
            bool ink = false;
            for (int dx = 0; dx < 7; ++dx) ink = ink || pm::test::PelFromTop(s, x + dx, y) == 0x000000;
            out += ink ? '#' : '.';
        }
        return out;
    };
    EXPECT_EQ(rows(screen, x0, yTop), rows(ref, 251, 195));
}

// The pop-up menu as the system's own: a two-pel raised frame, the
// highlighted item white on the highlight's blue, separators etched across the box,
// submenu arrows as raised triangles.
TEST_F(Menu, LooksAsTheSystemsPopupMenu) {
    Popup();
    WinSendMsg(hwndMenu, MM_SELECTITEM, MPFROM2SHORT(410, FALSE), MPFROMSHORT(FALSE));
    WinUpdateWindow(hwndMenu);
    Pump(hab);
    const pm::gpi::Surface& screen = pm::display::Screen();
    RECTL rclMenu{};
    WinQueryWindowRect(hwndMenu, &rclMenu);
    POINTL org{0, 0};
    WinMapWindowPoints(hwndMenu, HWND_DESKTOP, &org, 1);
    auto at = [&](LONG x, LONG y) { return screen.At(org.x + x, org.y + y) & 0xFFFFFF; };
    const LONG cx = rclMenu.xRight, cy = rclMenu.yTop, ym = cy / 2;
    // clang-format off
    struct Pel {
        const char* where;
        LONG x, y;
        ULONG rgb;
    } const frame[] = {
        {"outer left", 0, ym, 0x808080},   {"inner left", 1, ym, 0xFFFFFF},
        {"outer top", cx / 2, cy - 1, 0x808080}, {"inner top", cx / 2, cy - 2, 0xFFFFFF},
        {"outer right", cx - 1, ym, 0x000000}, {"inner right", cx - 2, ym, 0x808080},
        {"outer bottom", cx / 2, 0, 0x000000}, {"inner bottom", cx / 2, 1, 0x808080},
    };
    // clang-format on
    for (const Pel& p : frame) EXPECT_EQ(at(p.x, p.y), p.rgb) << p.where;

    // Each item is one line of the font high, so the highlight of the first
    // is found by its colour; the text on it is white.
    RECTL rclItem{};
    ASSERT_TRUE(WinSendMsg(hwndMenu, MM_QUERYITEMRECT, MPFROM2SHORT(410, FALSE), MPFROMP(&rclItem)));
    FONTMETRICS fm{};
    HPS hps = WinGetPS(hwndMenu);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    EXPECT_EQ(rclItem.yTop - rclItem.yBottom, fm.lMaxBaselineExt);
    // The reference screens' highlight, the mean of their 16-colour dither.
    constexpr ULONG kHighlight = 0x2B00A9;
    int cBlue = 0, cWhite = 0, cOther = 0;
    for (LONG y = rclItem.yBottom; y < rclItem.yTop; ++y)
        for (LONG x = rclItem.xLeft; x < rclItem.xRight; ++x) {
            ULONG c = at(x, y);
            (c == kHighlight ? cBlue : c == 0xFFFFFF ? cWhite : cOther)++;
        }
    EXPECT_GT(cBlue, cWhite);
    EXPECT_GT(cWhite, 20) << "the item's text in white";
    EXPECT_EQ(cOther, 0);
    EXPECT_EQ(at(2, ym), 0xCCCCCC) << "a pel of the menu's grey between the frame and the items";

    // The Help submenu shows its arrow: a black back, grey face, white slope.
    RECTL rclHelp{};
    ASSERT_TRUE(WinSendMsg(hwndMenu, MM_QUERYITEMRECT, MPFROM2SHORT(420, FALSE), MPFROMP(&rclHelp)));
    const LONG yMid = (rclHelp.yBottom + rclHelp.yTop) / 2;
    std::string row;
    for (LONG x = rclHelp.xRight - 16; x < rclHelp.xRight; ++x) {
        ULONG c = at(x, yMid);
        row += c == 0x000000 ? 'k' : c == 0x808080 ? 'd' : c == 0xFFFFFF ? 'w' : '.';
    }
    EXPECT_NE(row.find("kddddw"), std::string::npos) << row;

    // The separator of the submenu: a grey line over a white one, frame to frame.
    WinSendMsg(hwndMenu, MM_SELECTITEM, MPFROM2SHORT(420, FALSE), MPFROMSHORT(TRUE));
    Pump(hab);
    ASSERT_TRUE(WinIsWindowVisible(hwndSub));
    WinUpdateWindow(hwndSub);
    Pump(hab);
    RECTL rclSub{};
    WinQueryWindowRect(hwndSub, &rclSub);
    org = POINTL{0, 0};
    WinMapWindowPoints(hwndSub, HWND_DESKTOP, &org, 1);
    LONG yDark = -1;
    for (LONG y = rclSub.yTop - 3; y > 2 && yDark < 0; --y) {
        bool fLine = true;
        for (LONG x = 2; x < rclSub.xRight - 2 && fLine; ++x) fLine = at(x, y) == 0x808080;
        if (fLine) yDark = y;
    }
    ASSERT_GT(yDark, 0) << "no etched line across the submenu";
    for (LONG x = 2; x < rclSub.xRight - 2; ++x) ASSERT_EQ(at(x, yDark - 1), 0xFFFFFFu) << x;
}

}  // namespace
