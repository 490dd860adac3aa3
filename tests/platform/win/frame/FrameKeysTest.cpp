// Keys the system keeps for itself, pressed and released one by one as on a
// keyboard: Alt alone in and out of the menu bar, Alt+Tab and Alt+Esc to the
// next window.
#include "support/WinTest.h"

#include <string>

#include "win/Input.h"

namespace pm::test {
namespace {

using pm::win::InputEvent;
using pm::win::InputKind;

class FrameKeys : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        frame_ = Frame("Keys", 40, &client_);
        bar_ = WinCreateWindow(frame_, WC_MENU, nullptr, MS_ACTIONBAR, 0, 0, 0, 0, frame_, HWND_TOP, FID_MENU, nullptr,
                               nullptr);
        sub_ =
            WinCreateWindow(HWND_DESKTOP, WC_MENU, nullptr, 0, 0, 0, 0, 0, frame_, HWND_BOTTOM, 10, nullptr, nullptr);
        MENUITEM open{MIT_END, MIS_TEXT, 0, 11, NULLHANDLE, 0};
        WinSendMsg(sub_, MM_INSERTITEM, MPFROMP(&open), MPFROMP("~Open"));
        MENUITEM file{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 10, sub_, 0};
        WinSendMsg(bar_, MM_INSERTITEM, MPFROMP(&file), MPFROMP("~File"));
        MENUITEM edit{MIT_END, MIS_TEXT, 0, 20, NULLHANDLE, 0};
        WinSendMsg(bar_, MM_INSERTITEM, MPFROMP(&edit), MPFROMP("~Edit"));
        WinSendMsg(frame_, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
        WinSetActiveWindow(HWND_DESKTOP, frame_);
        WinSetFocus(HWND_DESKTOP, client_);
        Pump();
    }
    HWND Frame(const char* title, LONG x, HWND* client) {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        const HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kRecClass, title, 0, NULLHANDLE, 0, client);
        WinSetWindowPos(f, HWND_TOP, x, 100, 300, 200, SWP_MOVE | SWP_SIZE);
        return f;
    }
    // A key going down (vk) or up (-vk); a button press and release (0).
    void Hand(std::initializer_list<int> steps) {
        for (int step : steps) {
            if (step == 0) {
                pm::win::PostInput(InputEvent{InputKind::ButtonDown, {200, 150}, 1});
                pm::win::PostInput(InputEvent{InputKind::ButtonUp, {200, 150}, 1});
            } else {
                InputEvent ev{InputKind::Key};
                ev.vk = USHORT(step < 0 ? -step : step);
                ev.fs = step < 0 ? KC_KEYUP : 0;
                pm::win::PostInput(ev);
            }
            Pump();
        }
    }
    // Where the keys are: out of the menu bar, on its selected item, or in
    // the submenu shown below it.
    const char* Where() const {
        if (!(WinQueryCapture(HWND_DESKTOP) == bar_)) return "out";
        return WinIsWindowVisible(sub_) ? "submenu" : "bar";
    }
    HWND frame_ = NULLHANDLE, client_ = NULLHANDLE, bar_ = NULLHANDLE, sub_ = NULLHANDLE;
};

// Alt pressed and released with nothing between goes into the menu bar, its
// first item selected and no submenu shown, and out of it again from
// wherever its menus are; with another key or a click between it does
// nothing. F10 goes in the same way, and in the menu bar a level back.
TEST_F(FrameKeys, AltAloneAndF10GoIntoTheMenuBarAndOut) {
    struct Case {
        const char* name;
        std::initializer_list<int> steps;
        const char* where;
    } const cases[] = {
        {"Alt alone", {VK_ALT, -VK_ALT}, "bar"},
        {"Down opens the item", {VK_DOWN, -VK_DOWN}, "submenu"},
        {"Alt alone from the submenu", {VK_ALT, -VK_ALT}, "out"},
        {"Alt with F2 between", {VK_ALT, VK_F2, -VK_F2, -VK_ALT}, "out"},
        {"Alt with a click between", {VK_ALT, 0, -VK_ALT}, "out"},
        {"Shift alone", {VK_SHIFT, -VK_SHIFT}, "out"},
        {"F10", {VK_F10, -VK_F10}, "bar"},
        {"Down", {VK_DOWN, -VK_DOWN}, "submenu"},
        {"F10 closes the submenu", {VK_F10, -VK_F10}, "bar"},
        {"F10 again leaves", {VK_F10, -VK_F10}, "out"},
    };
    for (const Case& c : cases) {
        Hand(c.steps);
        EXPECT_STREQ(Where(), c.where) << c.name;
        if (std::string(c.where) == "bar") {
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar_, MM_QUERYSELITEMID, MPFROMSHORT(FALSE), nullptr)), 10) << c.name;
        }
    }
}

// Alt+Tab and Alt+Esc go to the next window: the one behind becomes active,
// and the Alt that held them does not go into the menu bar.
TEST_F(FrameKeys, AltTabAndAltEscGoToTheNextWindow) {
    HWND otherClient = NULLHANDLE;
    const HWND other = Frame("Other", 400, &otherClient);
    WinSetWindowPos(frame_, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, client_);
    Pump();
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
    Hand({VK_ALT, VK_TAB, -VK_TAB, -VK_ALT});
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other) << "Alt+Tab";
    Hand({VK_ALT, VK_ESC, -VK_ESC, -VK_ALT});
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_) << "Alt+Esc";
    EXPECT_STREQ(Where(), "out");
}

// A modal dialog disables the frame that owns it. Alt+Tab from the dialog
// takes it behind the other windows together with that frame, the dialog
// still in front of it; back again, the dialog is made active, not the
// frame it disables. With no other window there is nothing to go to.
TEST_F(FrameKeys, AltTabKeepsADialogInFrontOfTheFrameItDisables) {
    HWND dialogClient = NULLHANDLE;
    const HWND dialog = Frame("Dialog", 100, &dialogClient);
    WinSetOwner(dialog, client_);
    WinEnableWindow(frame_, FALSE);
    WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
    Pump();
    auto inFront = [](HWND a, HWND b) {  // a nearer the top than b
        for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
            if (w == a) return true;
            if (w == b) return false;
        }
        return false;
    };
    Hand({VK_ALT, VK_TAB, -VK_TAB, -VK_ALT});
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog) << "nothing else to go to";
    EXPECT_TRUE(inFront(dialog, frame_));

    HWND otherClient = NULLHANDLE;
    const HWND other = Frame("Other", 400, &otherClient);
    WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
    Pump();
    Hand({VK_ALT, VK_TAB, -VK_TAB, -VK_ALT});
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other) << "Alt+Tab from the dialog";
    EXPECT_TRUE(inFront(other, dialog));
    EXPECT_TRUE(inFront(dialog, frame_)) << "the dialog fell behind the frame it disables";
    Hand({VK_ALT, VK_ESC, -VK_ESC, -VK_ALT});
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog) << "Alt+Esc back activates the dialog";
    EXPECT_TRUE(inFront(dialog, frame_));
    EXPECT_TRUE(inFront(frame_, other));
}

}  // namespace
}  // namespace pm::test
