// The frame as the user meets it: the system menu button and its menu, the
// system keys, the min/max glyphs and the minimized frame, checked through
// the input path and on the screen's pixels.
#include "support/WinTest.h"

#include "display/Display.h"
#include "gpi/Bitmap.h"
#include "win/Input.h"
#include "win/frame/Frame.h"

namespace pm::test {
namespace {

using pm::win::InputEvent;
using pm::win::InputKind;
using Pixel = pm::gpi::Pixel;

constexpr Pixel kIconPel = 0xFF00C000u;  // the test icon: opaque green

class FrameLook : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, "Look", 0, NULLHANDLE, 7, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        WinSetWindowPos(frame_, HWND_TOP, 40, 100, 320, 200, SWP_MOVE | SWP_SIZE);
        WinSetFocus(HWND_DESKTOP, client_);
        Pump();
    }
    void TearDown() override {
        if (HWND menu = SystemMenu()) WinSendMsg(menu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), nullptr);
        WinTest::TearDown();
    }
    void Press(USHORT fs, USHORT vk, USHORT chr = 0) {
        InputEvent ev{InputKind::Key};
        ev.fs = USHORT(fs | (vk ? KC_VIRTUALKEY : 0) | (chr ? KC_CHAR : 0));
        ev.vk = vk;
        ev.chr = chr;
        pm::win::PostInput(ev);
        Pump();
    }
    HWND SystemMenu() {
        const pm::win::frame::FrameData* fd = pm::win::frame::DataOf(frame_);
        return fd ? fd->hwndSysMenu : NULLHANDLE;
    }
    ULONG State() { return WinQueryWindowULong(frame_, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED); }
    SWP Pos() {
        SWP swp;
        WinQueryWindowPos(frame_, &swp);
        return swp;
    }
    // The screen's pel at a point of a window.
    Pixel PelOf(HWND hwnd, LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return pm::display::Screen().At(int(p.x), int(p.y)) & 0xFFFFFFu;
    }
    Pixel Colour(LONG lColor) {
        HPS hps = WinGetPS(HWND_DESKTOP);
        const Pixel pel = Pixel(GpiQueryRGBColor(hps, 0, lColor)) & 0xFFFFFFu;
        WinReleasePS(hps);
        return pel;
    }
    HPOINTER GreenIcon() {
        const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
        pm::gpi::PointerImage img;
        img.image = pm::gpi::Surface(int(cx), int(cy), kIconPel);
        img.invert.assign(size_t(cx * cy), 0);
        return pm::gpi::CreatePointer(img);
    }
    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
};

// Alt+Space and Shift+Esc open the system menu below its button, with its
// items enabled for the frame's state and the first enabled one
// highlighted; the frame's title bar stays active while it is up.
TEST_F(FrameLook, SystemMenuDropsBelowItsButtonWithItemsForTheState) {
    struct Case {
        USHORT cmdState;  // brings the frame into the state (0: normal)
        USHORT fsKey, vkKey;
        USHORT idFirst;
        USHORT disabled[4];  // closed by 0
    };
    const Case cases[] = {
        {0, KC_ALT, VK_SPACE, SC_MOVE, {SC_RESTORE, 0}},
        {SC_MAXIMIZE, KC_SHIFT, VK_ESC, SC_RESTORE, {SC_MOVE, SC_SIZE, SC_MAXIMIZE, 0}},
        {SC_MINIMIZE, KC_ALT, VK_SPACE, SC_RESTORE, {SC_MOVE, SC_SIZE, SC_MINIMIZE, 0}},
        {0, 0, 0, 0, {0}},
    };
    const USHORT all[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_TASKMANAGER, 0};
    for (const Case* c = cases; c->vkKey; ++c) {
        WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(c->cmdState ? c->cmdState : SC_RESTORE), nullptr);
        WinSetFocus(HWND_DESKTOP, frame_);
        Pump();
        Press(c->fsKey, c->vkKey);
        const HWND menu = SystemMenu();
        ASSERT_NE(menu, NULLHANDLE) << "case " << (c - cases);
        ASSERT_TRUE(WinIsWindowVisible(menu)) << "case " << (c - cases);
        EXPECT_EQ(USHORT(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, 0, 0))), c->idFirst);
        for (const USHORT* id = all; *id; ++id) {
            bool fDisabled = false;
            for (const USHORT* d = c->disabled; *d; ++d) fDisabled |= *d == *id;
            EXPECT_EQ(SHORT1FROMMR(
                          WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(*id, FALSE), MPFROMSHORT(MIA_DISABLED))) != 0,
                      fDisabled)
                << "case " << (c - cases) << " item " << std::hex << *id;
        }
        if (!c->cmdState) {
            // Its top edge meets the bottom of the button (the screen has room).
            SWP swpMenu, swpButton;
            WinQueryWindowPos(menu, &swpMenu);
            const HWND button = WinWindowFromID(frame_, FID_SYSMENU);
            WinQueryWindowPos(button, &swpButton);
            POINTL p{0, 0};
            WinMapWindowPoints(button, HWND_DESKTOP, &p, 1);
            EXPECT_EQ(swpMenu.y + swpMenu.cy, p.y);
            EXPECT_EQ(swpMenu.x, p.x);
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
            const HWND title = WinWindowFromID(frame_, FID_TITLEBAR);
            WinInvalidateRect(title, nullptr, FALSE);
            Pump();
            EXPECT_EQ(PelOf(title, 4, 4), Colour(SYSCLR_ACTIVETITLE));
        }
        Press(0, VK_ESC);
        EXPECT_FALSE(WinIsWindowVisible(menu));
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
    }
}

TEST_F(FrameLook, SystemMenuItemsShowTheirKeys) {
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_SYSMENU), nullptr);
    const HWND menu = SystemMenu();
    ASSERT_NE(menu, NULLHANDLE);
    struct Row {
        USHORT id;
        const char* text;
    };
    // clang-format off
    const Row rows[] = {
        {SC_RESTORE, "~Restore\tAlt+F5"},     {SC_MOVE, "~Move\tAlt+F7"},     {SC_SIZE, "~Size\tAlt+F8"},
        {SC_MINIMIZE, "Mi~nimize\tAlt+F9"},   {SC_MAXIMIZE, "Ma~ximize\tAlt+F10"}, {SC_CLOSE, "~Close\tAlt+F4"},
        {SC_TASKMANAGER, "~Window list\tCtrl+Esc"}, {0, nullptr},
    };
    // clang-format on
    for (const Row* r = rows; r->text; ++r) {
        char sz[40] = {};
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(r->id, sizeof sz), MPFROMP(sz));
        EXPECT_STREQ(sz, r->text);
    }
}

// The system keys work the frame from the keyboard; moving and sizing take
// the arrows until Enter keeps or Esc takes back the change.
TEST_F(FrameLook, SystemKeysWorkTheFrame) {
    struct Case {
        USHORT vk;  // with Alt; 0 for a plain key
        USHORT vkPlain;
        ULONG state;
        LONG x, y, cx, cy;  // expected position when state is 0
    };
    const Case cases[] = {
        {VK_F10, 0, WS_MAXIMIZED, 0, 0, 0, 0},   {VK_F8, 0, WS_MAXIMIZED, 0, 0, 0, 0},  // no sizing while maximized
        {VK_F5, 0, 0, 40, 100, 320, 200},        {VK_F9, 0, WS_MINIMIZED, 0, 0, 0, 0},
        {VK_F5, 0, 0, 40, 100, 320, 200},        {VK_F7, VK_RIGHT, 0, 48, 100, 320, 200},
        {0, VK_UP, 0, 48, 108, 320, 200},        {0, VK_NEWLINE, 0, 48, 108, 320, 200},
        {0, VK_RIGHT, 0, 48, 108, 320, 200},  // ended: the key is the client's again
        {VK_F8, VK_RIGHT, 0, 48, 108, 328, 200}, {0, VK_DOWN, 0, 48, 100, 328, 208},
        {0, VK_ESC, 0, 48, 108, 320, 200},       {0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case* c = cases; c->vk || c->vkPlain; ++c) {
        if (c->vk) Press(KC_ALT, c->vk);
        if (c->vkPlain) Press(0, c->vkPlain);
        EXPECT_EQ(State(), c->state) << "case " << (c - cases);
        if (c->state) continue;
        const SWP swp = Pos();
        EXPECT_EQ(swp.x, c->x) << "case " << (c - cases);
        EXPECT_EQ(swp.y, c->y) << "case " << (c - cases);
        EXPECT_EQ(swp.cx, c->cx) << "case " << (c - cases);
        EXPECT_EQ(swp.cy, c->cy) << "case " << (c - cases);
    }
}

// Moving with the keys ends when the frame loses the activation: the keys
// are the program's again when it comes back.
TEST_F(FrameLook, KeyboardMoveEndsWithTheActivation) {
    ULONG fcf = FCF_TITLEBAR;
    const HWND other =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, "Other", 0, NULLHANDLE, 8, nullptr);
    WinSetWindowPos(other, HWND_TOP, 500, 500, 100, 100, SWP_MOVE | SWP_SIZE);
    WinSetActiveWindow(HWND_DESKTOP, frame_);
    Press(KC_ALT, VK_F7);
    Press(0, VK_RIGHT);
    ASSERT_EQ(Pos().x, 48);
    WinSetActiveWindow(HWND_DESKTOP, other);
    WinSetActiveWindow(HWND_DESKTOP, frame_);
    Pump();
    Press(0, VK_RIGHT);
    EXPECT_EQ(Pos().x, 48);
    WinDestroyWindow(other);
}

// The system menu button shows the frame's icon, halved; without one it
// shows the system menu glyph, whose shaded slope crosses the centre.
TEST_F(FrameLook, SystemMenuButtonShowsTheIcon) {
    const HWND button = WinWindowFromID(frame_, FID_SYSMENU);
    SWP swp;
    WinQueryWindowPos(button, &swp);
    EXPECT_EQ(PelOf(button, swp.cx / 2, swp.cy / 2), Colour(SYSCLR_BUTTONDARK));
    WinSendMsg(frame_, WM_SETICON, MPFROMLONG(GreenIcon()), nullptr);
    WinInvalidateRect(button, nullptr, FALSE);
    Pump();
    EXPECT_EQ(PelOf(button, swp.cx / 2, swp.cy / 2), kIconPel & 0xFFFFFFu);
    // The mini icon is half the icon's size, wider than the 18-pel button:
    // it covers the button from edge to edge.
    EXPECT_EQ(PelOf(button, 0, swp.cy / 2), kIconPel & 0xFFFFFFu);
    EXPECT_EQ(PelOf(button, swp.cx - 1, swp.cy / 2), kIconPel & 0xFFFFFFu);
    const LONG cxMini = WinQuerySysValue(HWND_DESKTOP, SV_CXICON) / 2;
    HPS hps = WinGetPS(client_);
    WinDrawPointer(hps, 4, 4, GreenIcon(), DP_MINI);
    WinReleasePS(hps);
    EXPECT_EQ(PelOf(client_, 4 + cxMini - 1, 9), kIconPel & 0xFFFFFFu);
    EXPECT_NE(PelOf(client_, 4 + cxMini, 9), kIconPel & 0xFFFFFFu) << "the icon is drawn halved";
}

// The maximize button turns into the restore button, and shows its glyph,
// as soon as the frame is maximized.
TEST_F(FrameLook, MaximizeButtonShowsRestoreWhileMaximized) {
    const HWND minmax = WinWindowFromID(frame_, FID_MINMAX);
    const LONG cxButton = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    auto probe = [&] {
        // Inside the maximize glyph, on the left edge of the restore glyph's
        // back window.
        SWP swp;
        WinQueryWindowPos(minmax, &swp);
        return PelOf(minmax, cxButton + cxButton / 2 - 2, swp.cy / 2 + 3);
    };
    EXPECT_EQ(probe(), Colour(SYSCLR_BUTTONMIDDLE));
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
    Pump();
    EXPECT_EQ(probe(), Colour(SYSCLR_WINDOWTEXT));
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
    Pump();
    EXPECT_EQ(probe(), Colour(SYSCLR_BUTTONMIDDLE));
}

// A minimized frame is its icon with its title below it; a double click or
// Enter on it restores it.
TEST_F(FrameLook, MinimizedFrameIsItsIconAndTitleAndComesBack) {
    WinSendMsg(frame_, WM_SETICON, MPFROMLONG(GreenIcon()), nullptr);
    const LONG cyIcon = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    for (int way = 0; way < 2; ++way) {
        WinSetFocus(HWND_DESKTOP, client_);
        Press(KC_ALT, VK_F9);
        ASSERT_EQ(State(), ULONG(WS_MINIMIZED));
        EXPECT_FALSE(WinIsWindowVisible(client_));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), frame_) << "the icon keeps the focus";
        const SWP swp = Pos();
        EXPECT_GT(swp.cy, cyIcon + 8) << "room for the title below the icon";
        EXPECT_EQ(PelOf(frame_, swp.cx / 2, swp.cy - 2 - cyIcon / 2), kIconPel & 0xFFFFFFu);
        int textPels = 0;
        for (LONG y = 0; y < swp.cy - cyIcon - 2; ++y)
            for (LONG x = 0; x < swp.cx; ++x) textPels += PelOf(frame_, x, y) != Colour(SYSCLR_BACKGROUND);
        EXPECT_GT(textPels, 10) << "the title is written below the icon";
        if (way == 0) {
            WinSendMsg(frame_, WM_BUTTON1DBLCLK, MPFROM2SHORT(swp.cx / 2, swp.cy / 2), nullptr);
        } else {
            Press(0, VK_NEWLINE);
        }
        Pump();
        EXPECT_EQ(State(), 0u) << (way == 0 ? "double click" : "Enter");
        EXPECT_EQ(Pos().cx, 320);
        EXPECT_TRUE(WinIsWindowVisible(client_));
    }
}

}  // namespace
}  // namespace pm::test
