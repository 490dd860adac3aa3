// The frame's buttons under the pointer as a user works them: presses and
// releases arrive one at a time, each handled before the next, with time
// passing between them as it does for a hand on a mouse.
#include "support/WinTest.h"

#include "display/Display.h"
#include "dos/Clock.h"
#include "win/Input.h"
#include "win/frame/Frame.h"

namespace pm::test {
namespace {

using pm::win::InputEvent;
using pm::win::InputKind;

class FrameMouse : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, "Mouse", 0, NULLHANDLE, 9, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        WinSetWindowPos(frame_, HWND_TOP, 40, 100, 320, 200, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
        Recorder::Get().Name(client_, "client");
        Recorder::Get().OnMessage(client_, [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) { return msg == WM_CLOSE; });
        Pump();
    }
    void TearDown() override {
        const pm::win::frame::FrameData* fd = pm::win::frame::DataOf(frame_);
        if (fd && fd->hwndSysMenu) WinSendMsg(fd->hwndSysMenu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), nullptr);
        WinTest::TearDown();
    }
    // One step of the hand: the event, then the program's answer to it,
    // then ms of the clock.
    void Step(InputKind kind, POINTL pt, int64_t ms = 10) {
        pm::win::PostInput(InputEvent{kind, pt, 1});
        Pump();
        pm::clock::AdvanceVirtual(ms);
    }
    // The screen point at (x, y) of a window.
    static POINTL At(HWND hwnd, LONG x, LONG y) {
        POINTL p{x, y};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    HWND SystemMenu() const {
        const pm::win::frame::FrameData* fd = pm::win::frame::DataOf(frame_);
        return fd ? fd->hwndSysMenu : NULLHANDLE;
    }
    POINTL ItemCentre(USHORT id) const {
        RECTL r{};
        WinSendMsg(SystemMenu(), MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r));
        return At(SystemMenu(), (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
    }
    ULONG State() const { return WinQueryWindowULong(frame_, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED); }
    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
};

// The system menu is up as soon as the button goes down on its button; the
// held button slides to an item and releasing it there chooses the item. A
// click leaves the menu up; a second click 80 ms later closes the window.
TEST_F(FrameMouse, SystemMenuOpensOnThePressAndADoubleClickCloses) {
    const POINTL button = At(WinWindowFromID(frame_, FID_SYSMENU), 9, 9);
    Step(InputKind::ButtonDown, button);
    ASSERT_TRUE(SystemMenu() && WinIsWindowVisible(SystemMenu())) << "up while the button is still down";
    const POINTL minimize = ItemCentre(SC_MINIMIZE);
    Step(InputKind::MouseMove, minimize);
    Step(InputKind::ButtonUp, minimize);
    EXPECT_EQ(State(), ULONG(WS_MINIMIZED)) << "released on Minimize";
    WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
    Pump();
    pm::clock::AdvanceVirtual(1000);  // past the double click time since that press

    Step(InputKind::ButtonDown, button);
    Step(InputKind::ButtonUp, button, 80);
    ASSERT_TRUE(WinIsWindowVisible(SystemMenu())) << "a click leaves the menu up";
    Recorder::Get().Clear();
    Step(InputKind::ButtonDown, button);
    Step(InputKind::ButtonUp, button);
    // The menu gives the focus back to the client as it goes.
    const Row closed[] = {To("client", WM_SETFOCUS).Optional(), To("client", WM_CLOSE).Posted(), {0}};
    EXPECT_TRUE(Log().Matches("a double click on the system menu button closes", closed));
    EXPECT_FALSE(WinIsWindowVisible(SystemMenu()));
}

// The minimize and maximize buttons show pressed while button 1 holds them
// with the pointer over them, and act only on a release over the same
// button.
TEST_F(FrameMouse, MinMaxButtonsShowPressedWhileHeldAndActOnReleaseInside) {
    const HWND minmax = WinWindowFromID(frame_, FID_MINMAX);
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    // The top left pel of a button's edge: white raised, grey pressed.
    auto corner = [&](LONG i) {
        const POINTL p = At(minmax, i * cx, cx - 1);
        return pm::display::Screen().At(int(p.x), int(p.y)) & 0xFFFFFFu;
    };
    struct Case {
        const char* name;
        LONG iPress;     // the button pressed: 0 minimize, 1 maximize
        POINTL release;  // where the button comes up, in the control
        ULONG state;     // the frame's state after it
    } const cases[] = {
        {"released outside", 1, {cx, -30}, 0},
        {"slid onto the other button", 1, {cx / 2, cx / 2}, 0},
        {"released inside", 1, {cx + cx / 2, cx / 2}, WS_MAXIMIZED},
    };
    for (const Case& c : cases) {
        WinSendMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
        Pump();
        ASSERT_EQ(corner(c.iPress), 0xFFFFFFu) << c.name;
        Step(InputKind::ButtonDown, At(minmax, c.iPress * cx + cx / 2, cx / 2));
        EXPECT_EQ(corner(c.iPress), 0x808080u) << c.name << ": pressed while held";
        EXPECT_EQ(State(), 0u) << c.name << ": nothing happens on the press";
        Step(InputKind::MouseMove, At(minmax, c.release.x, c.release.y));
        Step(InputKind::ButtonUp, At(minmax, c.release.x, c.release.y));
        EXPECT_EQ(State(), c.state) << c.name;
    }
}

}  // namespace
}  // namespace pm::test
