// The Window List: Ctrl+Esc shows the switch entries, choosing one
// activates its frame (restoring it from minimised), Esc closes the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LockupSupport.h"
#include "wp/WindowList.h"

namespace {

using pm::test::CtrlEsc;
using pm::test::Key;

// Runs the Window List in a desktop session that holds two frames, each with a switch entry of its
// own. Posted keys are followed by session_.Pump() before anything they cause is checked. The
// tests read the list box through Items and IndexOf, and judge the outcome by the active window
// and by whether WindowListFrame still gives a window. TearDown closes the list, removes the
// entries gathered in switches_ and destroys the two frames.
class WindowList : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. The frames are shown
    // without SWP_ACTIVATE, so a test that needs a certain active frame sets it itself.
    void SetUp() override {
        ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);
        tamrind_ = AddFrame("Tamrind");
        other_ = AddFrame("Notes");
        session_.Pump();
    }
    void TearDown() override {
        pm::wp::CloseWindowList();
        for (HSWITCH hsw : switches_) WinRemoveSwitchEntry(hsw);
        for (HWND hwnd : {tamrind_, other_}) WinDestroyWindow(hwnd);
    }
    // The entry's handle goes to the end of switches_, for TearDown to remove and for a test to
    // reach as switches_.back().
    HWND AddFrame(const char* title) {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, title, 0, NULLHANDLE, 0, nullptr);
        EXPECT_NE(frame, NULLHANDLE);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        SWCNTRL swctl{};
        swctl.hwnd = frame;
        swctl.uchVisibility = SWL_VISIBLE;
        swctl.fbJump = SWL_JUMPABLE;
        std::snprintf(swctl.szSwtitle, sizeof swctl.szSwtitle, "%s", title);
        switches_.push_back(WinAddSwitchEntry(&swctl));
        EXPECT_NE(switches_.back(), NULLHANDLE);
        return frame;
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        HWND list = pm::wp::WindowListBox();
        const LONG c = LONG(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)));
        for (LONG i = 0; i < c; ++i) {
            char text[80] = "";
            // The first parameter packs the item index and the buffer size: item 1 with the
            // 80-byte buffer gives 0x00500001.
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
            items.push_back(text);
        }
        return items;
    }
    // Gives the zero-based place of the first exact match, fit for LM_SELECTITEM, or -1 when the
    // title is not listed.
    int IndexOf(const std::string& title) const {
        const std::vector<std::string> items = Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == title) return int(i);
        return -1;
    }

    // Declared before session_, so the variable is cleared before the session starts and put back
    // only after the session has ended.
    pm::test::ScopedEnv noHash_{pm::wp::kLockHashVariable, nullptr};
    pm::test::Session session_;
    HWND tamrind_ = NULLHANDLE, other_ = NULLHANDLE;
    std::vector<HSWITCH> switches_;
};

TEST_F(WindowList, CtrlEscListsTheEntriesAndEnterActivatesTheChosenFrame) {
    // With SWP_MINIMIZE alone the zero position and size are ignored. The other frame is then made
    // active, so that Tamrind can become active only through the choice.
    WinSetWindowPos(tamrind_, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    WinSetActiveWindow(HWND_DESKTOP, other_);
    session_.Pump();
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other_);

    CtrlEsc();
    session_.Pump();
    ASSERT_NE(pm::wp::WindowListFrame(), NULLHANDLE) << "Ctrl+Esc shows the list";
    EXPECT_TRUE(WinIsWindowVisible(pm::wp::WindowListFrame()));
    // The Enter posted below goes to the window with the focus, so the list box must have it.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), pm::wp::WindowListBox());
    const int index = IndexOf("Tamrind");
    ASSERT_GE(index, 0) << "Tamrind's entry is listed";
    EXPECT_GE(IndexOf("Notes"), 0);

    // This only marks the item; the Enter after it makes the choice.
    WinSendMsg(pm::wp::WindowListBox(), LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
    Key(VK_NEWLINE);
    session_.Pump();
    EXPECT_EQ(pm::wp::WindowListFrame(), NULLHANDLE) << "choosing closes the list";
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), tamrind_);
    EXPECT_FALSE(WinQueryWindowULong(tamrind_, QWL_STYLE) & WS_MINIMIZED) << "restored from minimised";
    EXPECT_TRUE(WinIsWindowVisible(tamrind_));
}

TEST_F(WindowList, EscClosesTheListAndLeavesTheActiveFrame) {
    WinSetActiveWindow(HWND_DESKTOP, other_);
    CtrlEsc();
    session_.Pump();
    ASSERT_NE(pm::wp::WindowListFrame(), NULLHANDLE);
    Key(VK_ESC);
    session_.Pump();
    EXPECT_EQ(pm::wp::WindowListFrame(), NULLHANDLE);
    EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), tamrind_);
}

// The frame's system menu has a Window list item (Ctrl+Esc): chosen with
// the keyboard, it brings up the list.
TEST_F(WindowList, SystemMenuItemShowsTheList) {
    WinSetActiveWindow(HWND_DESKTOP, other_);
    session_.Pump();
    Key(VK_SPACE, ' ', KC_ALT);  // the system menu, Move highlighted
    session_.Pump();
    // Opening the menu alone must not show the list, so its appearance below is due to the
    // mnemonic.
    ASSERT_EQ(pm::wp::WindowListFrame(), NULLHANDLE);
    Key(0, 'w');  // its mnemonic
    session_.Pump();
    ASSERT_NE(pm::wp::WindowListFrame(), NULLHANDLE) << "Window list shows the list";
    EXPECT_GE(IndexOf("Notes"), 0);
}

TEST_F(WindowList, HiddenEntriesAndGoneWindowsAreLeftOut) {
    // This is a second entry for a frame already listed as Notes, so only its visibility can keep
    // it out.
    SWCNTRL hidden{};
    hidden.hwnd = other_;
    hidden.uchVisibility = SWL_INVISIBLE;
    std::snprintf(hidden.szSwtitle, sizeof hidden.szSwtitle, "Hidden one");
    switches_.push_back(WinAddSwitchEntry(&hidden));
    HWND gone = AddFrame("Gone");
    WinDestroyWindow(gone);
    ASSERT_NE(pm::wp::ShowWindowList(), NULLHANDLE);
    EXPECT_EQ(IndexOf("Hidden one"), -1);
    EXPECT_EQ(IndexOf("Gone"), -1);
    EXPECT_GE(IndexOf("Tamrind"), 0);
    // AddFrame ran after the hidden entry was added, so the last handle is the one of Gone.
    EXPECT_FALSE(pm::wp::SwitchToEntry(switches_.back())) << "the window of the entry is gone";
}

}  // namespace
