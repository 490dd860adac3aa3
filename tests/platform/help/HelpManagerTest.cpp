// Help instances: tables resolved to panels, HM_DISPLAY_HELP, help on using
// help, HM_ERROR for what is missing, and a missing or damaged library
// reported through ulReturnCode.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <os2.h>

#include "dos/PathMap.h"
#include "dos/Settings.h"
#include "help/HelpLibrary.h"
#include "win/PrivateMessages.h"
#include "help/HelpManager.h"
#include "support/MessageLog.h"
#include "support/Dispatch.h"
#include "win/Input.h"

namespace {

namespace fs = std::filesystem;
using pm::help::ShownPanel;

// What the client gets from the help manager, in the one message log.
pm::test::MessageLog& Received() { return pm::test::MessageLog::Get(); }

// Logs the two notices the tests look for and leaves the rest to the default procedure. Answering
// FALSE to HM_HELPSUBITEM_NOT_FOUND tells the help manager that the program did not deal with it,
// so the extended panel is shown.
MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == HM_ERROR || msg == HM_HELPSUBITEM_NOT_FOUND) {
        Received().Add(hwnd, msg, mp1, mp2);
        return MRFROMLONG(FALSE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Window 100 has subtable {11 -> 21}, extended panel 20; box 440 -> 30.
USHORT g_subtable[] = {2, 11, 21, 0};
// The row of zeros ends the table. 100 has to match the id SetUp gives the frame, and 11 the id of
// hwndItem_, or the lookups find nothing.
HELPTABLE g_table[] = {{100, g_subtable, 20}, {440, nullptr, 30}, {0, nullptr, 0}};

// Gives each test a message queue, a library file with panels 20, 21 and 30, and a frame whose
// client has two child windows. The help instance is left out of SetUp, since some tests need to
// see its creation fail; the others call CreateInstance first.
class HelpManager : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("help-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Set before the path is mapped below, so that the mapping works inside the test's own
        // folder and not in the user's settings.
        pm::dos::SetPrefixForTesting(dir_ / "prefix");
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        ASSERT_NE(hmq_, NULLHANDLE);
        pm::help::Library lib;
        for (USHORT id : {20, 21, 30})
            lib.panels.push_back({id, "p" + std::to_string(id), "Panel " + std::to_string(id), "Text.", {}});
        // panels[0] is panel 20. Its link to 21 is the only one in the library, so 20 is the one
        // panel that shows a list.
        lib.panels[0].links = {21};
        std::string error;
        ASSERT_TRUE(pm::help::WriteLibraryFile(dir_ / "TEST.HLP", lib, &error)) << error;
        // WinCreateHelpInstance takes the library name as an OS/2 path, so the host path is
        // translated first.
        ASSERT_EQ(pm::dos::MapToOs2(dir_ / "TEST.HLP", libraryPath_), NO_ERROR);

        WinRegisterClass(hab_, "HelpTestClient", ClientProc, 0, 0);
        ULONG fl = FCF_TITLEBAR;
        HWND hwndClient = NULLHANDLE;
        // The frame id 100 is what ties this window to the first row of g_table.
        hwndFrame_ =
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "HelpTestClient", "App", 0, NULLHANDLE, 100, &hwndClient);
        ASSERT_NE(hwndFrame_, NULLHANDLE);
        // Id 11 is in the subtable and leads to panel 21.
        hwndItem_ = WinCreateWindow(hwndClient, WC_STATIC, "", WS_VISIBLE, 0, 0, 10, 10, hwndClient, HWND_TOP, 11,
                                    nullptr, nullptr);
        // Id 12 is left out of the subtable on purpose, so help on this window has to fall back to
        // the extended panel.
        hwndOther_ = WinCreateWindow(hwndClient, WC_STATIC, "", WS_VISIBLE, 0, 0, 10, 10, hwndClient, HWND_TOP, 12,
                                     nullptr, nullptr);
        // Drops whatever was logged while the windows were being made, so a test starts with an
        // empty log.
        Received().Clear();
    }
    // Undoes SetUp from the inside out: help instance, windows, queue, then the anchor block. The
    // prefix is reset before the folder it points into is removed. hwndHelp_ is null in tests that
    // never called CreateInstance.
    void TearDown() override {
        if (hwndHelp_) WinDestroyHelpInstance(hwndHelp_);
        WinDestroyWindow(hwndFrame_);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
        pm::dos::SetPrefixForTesting({});
        fs::remove_all(dir_);
    }
    // HELPINIT holds only a pointer to the name, so the text is kept in library_ to outlive this
    // call. A second Init overwrites it, which makes the name in an earlier HELPINIT unusable.
    HELPINIT Init(const std::string& library) {
        library_ = library;
        HELPINIT hi{};
        hi.cb = sizeof hi;
        hi.phtHelpTable = g_table;
        hi.pszHelpWindowTitle = const_cast<PSZ>("Test - Help");
        hi.pszHelpLibraryName = library_.data();
        return hi;
    }
    // The handle alone does not prove that the library was loaded, so the return code is checked
    // as well. Without the association the frame and its children would have no help instance to
    // find.
    void CreateInstance() {
        HELPINIT hi = Init(libraryPath_);
        hwndHelp_ = WinCreateHelpInstance(hab_, &hi);
        ASSERT_NE(hwndHelp_, NULLHANDLE);
        ASSERT_EQ(hi.ulReturnCode, 0u);
        ASSERT_TRUE(WinAssociateHelpInstance(hwndHelp_, hwndFrame_));
    }

    fs::path dir_;
    // libraryPath_ is the OS/2 path of TEST.HLP; library_ is the writable buffer that the latest
    // HELPINIT points to.
    std::string libraryPath_, library_;
    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    HWND hwndFrame_ = NULLHANDLE, hwndItem_ = NULLHANDLE, hwndOther_ = NULLHANDLE, hwndHelp_ = NULLHANDLE;
};

// The return code tells the program; stderr tells the user what was looked
// for, where, and why a file was refused.
TEST_F(HelpManager, MissingOrDamagedLibraryIsReportedInTheReturnCode) {
    // A bare name without a folder makes the help manager search, so the message can list the
    // places it looked in.
    HELPINIT hi = Init("NOSUCH.HLP");
    testing::internal::CaptureStderr();
    HWND hwnd = WinCreateHelpInstance(hab_, &hi);
    std::string err = testing::internal::GetCapturedStderr();
    // An instance is created even without a library, which is why a program has to look at
    // ulReturnCode and why the handle must still be destroyed.
    ASSERT_NE(hwnd, NULLHANDLE);
    EXPECT_EQ(hi.ulReturnCode, ULONG(HMERR_OPEN_LIB_FILE));
    // rfind from position 0 can only match at the very start, so this checks that the message
    // begins with this text.
    EXPECT_EQ(err.rfind("pm: help library NOSUCH.HLP not found; looked in ", 0), 0u) << err;
    EXPECT_NE(err.find("the program's folder " + fs::path(TAMRIND_BUILD_DIR).string()), std::string::npos) << err;
    EXPECT_NE(err.find("the current folder " + fs::current_path().string()), std::string::npos) << err;
    EXPECT_TRUE(WinDestroyHelpInstance(hwnd));

    // At 25 bytes the file is found and opened but cannot be read as a library, which separates
    // the read error from the open error above.
    fs::resize_file(dir_ / "TEST.HLP", 25);
    hi = Init(libraryPath_);
    testing::internal::CaptureStderr();
    hwnd = WinCreateHelpInstance(hab_, &hi);
    err = testing::internal::GetCapturedStderr();
    ASSERT_NE(hwnd, NULLHANDLE);
    EXPECT_EQ(hi.ulReturnCode, ULONG(HMERR_READ_LIB_FILE));
    // The message gives both the name the program asked for, as an OS/2 path, and the host file
    // that it led to.
    EXPECT_NE(err.find("pm: help library " + libraryPath_ + " refused: " + (dir_ / "TEST.HLP").string() + ": "),
              std::string::npos)
        << err;
    EXPECT_TRUE(WinDestroyHelpInstance(hwnd));
    EXPECT_FALSE(WinDestroyHelpInstance(hwnd));  // stale handle
}

TEST_F(HelpManager, FrameHelpResolvesThroughTheTables) {
    CreateInstance();
    // Only the frame was associated. The item is a child of the frame's client, so the query has
    // to climb through its parents to find the instance.
    EXPECT_EQ(WinQueryHelpInstance(hwndItem_), hwndHelp_);
    struct Case {
        HWND* focus;
        USHORT panel;
        bool subitemNotice;
    } cases[] = {{&hwndItem_, 21, false}, {&hwndOther_, 20, true}};
    for (const Case& c : cases) {
        // Cleared for each case, so that the first logged message belongs to this case alone.
        Received().Clear();
        ASSERT_TRUE(
            LONGFROMMR(WinSendMsg(hwndHelp_, pm::win::kMsgHelpForFrame, MPFROMHWND(hwndFrame_), MPFROMHWND(*c.focus))));
        EXPECT_EQ(ShownPanel().id, c.panel);
        // Item 11 goes straight to panel 21 without a notice. Item 12 has no entry, so the client
        // is told first and panel 20 follows.
        EXPECT_EQ(!Received().Empty() && Received().Log()[0].msg == HM_HELPSUBITEM_NOT_FOUND, c.subitemNotice);
    }
    // The last case left panel 20 on show, and its single link makes up the list.
    EXPECT_EQ(ShownPanel().listIds, std::vector<USHORT>{21});
}

TEST_F(HelpManager, DisplayHelpAndItsErrors) {
    CreateInstance();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPFROMSHORT(30), MPFROMSHORT(HM_RESOURCEID))), 0u);
    EXPECT_EQ(ShownPanel().id, 30);
    EXPECT_EQ(ShownPanel().title, "Panel 30");
    // The panel was stored as "p21", so the name is matched without regard to case.
    WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPFROMP("P21"), MPFROMSHORT(HM_PANELNAME));
    EXPECT_EQ(ShownPanel().id, 21);
    // With both parameters null the message asks for help on using help, which needs no panel from
    // the library.
    WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPVOID, MPVOID);
    EXPECT_TRUE(ShownPanel().usingHelp);
    WinSendMsg(hwndHelp_, HM_HELP_INDEX, MPVOID, MPVOID);
    EXPECT_TRUE(ShownPanel().index);
    // The three panels have different titles, so the index keeps all of them.
    EXPECT_EQ(ShownPanel().listIds.size(), 3u);
    WinSendMsg(hwndHelp_, HM_DISMISS_WINDOW, MPVOID, MPVOID);
    EXPECT_EQ(ShownPanel().hwndHelpFrame, NULLHANDLE);

    Received().Clear();
    // An unknown panel is reported twice: in the result of the message and as an HM_ERROR to the
    // client.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPFROMSHORT(99), MPFROMSHORT(HM_RESOURCEID))),
              ULONG(HMERR_PANEL_NOT_FOUND));
    // 441 is not in the table and fails. 440 comes second, so that panel 30 on show proves it was
    // resolved after the failure.
    for (ULONG idBox : {441, 440})
        WinSendMsg(hwndHelp_, pm::win::kMsgHelpForMessageBox, MPFROMHWND(hwndFrame_), MPFROMLONG(idBox));
    EXPECT_EQ(ShownPanel().id, 30);
    // Panel 99 accounts for the first row and box 441 for the second. The row holding 0 ends the
    // list.
    const pm::test::Row expected[] = {{HM_ERROR, HMERR_PANEL_NOT_FOUND}, {HM_ERROR, HMERR_HELPITEM_NOT_FOUND}, {0}};
    EXPECT_TRUE(Received().Matches("errors of a missing panel and a missing help item", expected));
}

// The help window as the user works it: the push buttons along the bottom,
// a list only where the panel has links, Previous and Esc going back
// through what was shown, Esc on the first panel putting the help away.
class HelpWindow : public HelpManager {
protected:
    // Posted messages and input do nothing until they are dispatched, so a test has to pump before
    // it looks at the result.
    void Pump() { pm::test::DispatchQueued(hab_); }
    // Sends a virtual key through the input queue, the way the keyboard does, so it reaches the
    // window with the focus. It pumps before returning, so the key has taken effect by then.
    void Press(USHORT vk) {
        pm::win::InputEvent ev{pm::win::InputKind::Key};
        ev.fs = KC_VIRTUALKEY;
        ev.vk = vk;
        pm::win::PostInput(ev);
        Pump();
    }
    // Looked up anew on each call, so no handle is kept from a help window that has since been put
    // away.
    HWND Client() { return WinWindowFromID(ShownPanel().hwndHelpFrame, FID_CLIENT); }
    HWND Child(USHORT id) { return WinWindowFromID(Client(), id); }
    void Display(USHORT id) {
        WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPFROMSHORT(id), MPFROMSHORT(HM_RESOURCEID));
        Pump();
    }
};

TEST_F(HelpWindow, ButtonsListAndGoingBack) {
    CreateInstance();
    Display(30);
    ASSERT_NE(ShownPanel().hwndHelpFrame, NULLHANDLE);
    struct ButtonRow {
        USHORT id;
        const char* text;
    };
    const ButtonRow buttons[] = {{pm::help::kCmdPrevious, "Previous"},
                                 {pm::help::kCmdSearch, "Search..."},
                                 {pm::help::kCmdIndex, "Index"},
                                 {pm::help::kCmdContents, "Contents"},
                                 {0, nullptr}};
    // The row with a null text ends the table; its id of 0 is never looked up.
    for (const ButtonRow* b = buttons; b->text; ++b) {
        char sz[32] = "";
        ASSERT_NE(Child(b->id), NULLHANDLE) << b->text;
        WinQueryWindowText(Child(b->id), sizeof sz, sz);
        EXPECT_STREQ(sz, b->text);
        EXPECT_TRUE(WinIsWindowVisible(Child(b->id))) << b->text;
    }
    EXPECT_FALSE(WinIsWindowEnabled(Child(pm::help::kCmdPrevious))) << "nothing to go back to";
    // Child 1 is the list window. It may exist while hidden, so visibility is what is tested.
    EXPECT_FALSE(WinIsWindowVisible(Child(1))) << "a panel without links has no list";
    Display(20);
    EXPECT_TRUE(WinIsWindowVisible(Child(1))) << "panel 20 links to 21";
    EXPECT_TRUE(WinIsWindowEnabled(Child(pm::help::kCmdPrevious)));
    // Sent to the client just as a push button would send it. From here the panels shown are 30,
    // 20, index and contents, the trail that the second half of the test walks back.
    WinSendMsg(Client(), WM_COMMAND, MPFROMSHORT(pm::help::kCmdIndex), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    Pump();
    EXPECT_TRUE(ShownPanel().index);
    WinSendMsg(Client(), WM_COMMAND, MPFROMSHORT(pm::help::kCmdContents), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    Pump();
    EXPECT_TRUE(ShownPanel().contents);
    // Unlike the list of a panel, the contents name all panels of the library, linked or not.
    EXPECT_EQ(ShownPanel().listIds, (std::vector<USHORT>{20, 21, 30}));
    // Previous, then Esc with the focus in the window, walk back; Esc on the
    // first panel puts the help away.
    WinSendMsg(Client(), WM_COMMAND, MPFROMSHORT(pm::help::kCmdPrevious), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    Pump();
    EXPECT_TRUE(ShownPanel().index);
    // Keys go to the window with the focus, so it has to be inside the help window before Esc can
    // mean anything there.
    WinSetFocus(HWND_DESKTOP, Child(1));
    Press(VK_ESC);
    EXPECT_EQ(ShownPanel().id, 20);
    Press(VK_ESC);
    EXPECT_EQ(ShownPanel().id, 30);
    // Reaching the first panel must not close the window yet; only the next Esc, with nothing left
    // to go back to, does.
    EXPECT_NE(ShownPanel().hwndHelpFrame, NULLHANDLE);
    Press(VK_ESC);
    EXPECT_EQ(ShownPanel().hwndHelpFrame, NULLHANDLE);
}

TEST_F(HelpWindow, SearchListsThePanelsThatHoldTheText) {
    CreateInstance();
    Display(30);
    WinSendMsg(Client(), WM_COMMAND, MPFROMSHORT(pm::help::kCmdSearch), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    Pump();
    const HWND hwndSearch = pm::help::SearchWindow();
    ASSERT_NE(hwndSearch, NULLHANDLE);
    // The test has no id for the entry field. It relies on the search window giving the field the
    // focus when it opens.
    const HWND hwndField = WinQueryFocus(HWND_DESKTOP);
    ASSERT_NE(hwndField, NULLHANDLE);
    // Matches the titles "Panel 20" and "Panel 21" despite the small p, but not "Panel 30".
    WinSetWindowText(hwndField, "panel 2");
    Press(VK_NEWLINE);
    EXPECT_EQ(pm::help::SearchWindow(), NULLHANDLE);
    EXPECT_TRUE(ShownPanel().searchResults);
    EXPECT_EQ(ShownPanel().listIds, (std::vector<USHORT>{20, 21}));
    // The result list counts as a step in the trail, so Esc returns to the panel shown before the
    // search.
    Press(VK_ESC);
    EXPECT_EQ(ShownPanel().id, 30);
}

// The menu bar: Services, Options and Help, worked with the pointer and with
// F10 and the arrows.
TEST_F(HelpWindow, MenuBarOpensBelowAndChoosesCommands) {
    CreateInstance();
    Display(30);
    const HWND hwndFrame = ShownPanel().hwndHelpFrame;
    const HWND hwndBar = WinWindowFromID(hwndFrame, FID_MENU);
    ASSERT_NE(hwndBar, NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(hwndBar));
    struct Entry {
        USHORT id;
        const char* text;
    };
    const Entry bar[] = {{pm::help::kMenuServices, "~Services"},
                         {pm::help::kMenuOptions, "~Options"},
                         {pm::help::kMenuHelp, "~Help"},
                         {0, nullptr}};
    // Starts below 0 so that a first item at the left edge, xLeft 0, still passes the test for
    // growing positions.
    LONG xLast = -1;
    for (const Entry* e = bar; e->text; ++e) {
        char sz[32] = "";
        // The size goes along with the item id so that the menu does not write past the end of sz.
        WinSendMsg(hwndBar, MM_QUERYITEMTEXT, MPFROM2SHORT(e->id, sizeof sz), MPFROMP(sz));
        EXPECT_STREQ(sz, e->text);
        RECTL r{};
        ASSERT_TRUE(WinSendMsg(hwndBar, MM_QUERYITEMRECT, MPFROM2SHORT(e->id, FALSE), MPFROMP(&r)));
        EXPECT_GT(r.xLeft, xLast) << "side by side";
        xLast = r.xLeft;
    }
    // A click on Services opens its submenu just below it.
    RECTL r{};
    WinSendMsg(hwndBar, MM_QUERYITEMRECT, MPFROM2SHORT(pm::help::kMenuServices, FALSE), MPFROMP(&r));
    // The click is aimed at the middle of the item, in the menu bar's own coordinates. Down and up
    // are both sent, as a real click has both.
    WinSendMsg(hwndBar, WM_BUTTON1DOWN, MPFROM2SHORT((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2), MPVOID);
    WinSendMsg(hwndBar, WM_BUTTON1UP, MPFROM2SHORT((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2), MPVOID);
    MENUITEM mi{};
    // The submenu's window handle is only to be had from the item itself, in hwndSubMenu.
    ASSERT_TRUE(WinSendMsg(hwndBar, MM_QUERYITEM, MPFROM2SHORT(pm::help::kMenuServices, FALSE), MPFROMP(&mi)));
    ASSERT_TRUE(WinIsWindowVisible(mi.hwndSubMenu));
    SWP swpSub;
    WinQueryWindowPos(mi.hwndSubMenu, &swpSub);
    // With y counted upwards, the item's lower edge is yBottom and the submenu's upper edge is y +
    // cy. Both are compared in desktop coordinates, so the point is mapped out of the menu bar
    // first.
    POINTL pt{r.xLeft, r.yBottom};
    WinMapWindowPoints(hwndBar, HWND_DESKTOP, &pt, 1);
    EXPECT_EQ(swpSub.x, pt.x);
    EXPECT_EQ(swpSub.y + swpSub.cy, pt.y);
    Press(VK_ESC);  // the submenu goes
    Press(VK_ESC);  // and the menu mode
    EXPECT_FALSE(WinIsWindowVisible(mi.hwndSubMenu));
    EXPECT_TRUE(WinIsWindowVisible(hwndBar));
    EXPECT_NE(ShownPanel().hwndHelpFrame, NULLHANDLE) << "Esc in the menu is the menu's";
    // F10, Right to Options, Down into it (Previous, disabled), Down to
    // Contents, Enter.
    WinSetFocus(HWND_DESKTOP, hwndFrame);
    for (USHORT vk : {VK_F10, VK_RIGHT, VK_DOWN, VK_DOWN, VK_NEWLINE}) Press(vk);
    EXPECT_TRUE(ShownPanel().contents);
    // The menu holds the pointer while it is in use. A capture left behind would keep mouse input
    // from all other windows.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), hwndFrame);
}

// The index names each title once, whatever panels share it.
TEST(HelpIndex, EachTitleOnce) {
    const fs::path dir = fs::temp_directory_path() / ("help-index-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // This test makes its own environment instead of using the fixture, as it needs a library with
    // repeated titles and no application window.
    pm::dos::SetPrefixForTesting(dir / "prefix");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    pm::help::Library lib;
    // Panels 1 and 3 share a title, and the titles are out of order and mixed in case, so both the
    // sorting and the dropping of repeats are put to work.
    lib.panels = {
        {1, "", "Zebra", "", {}}, {2, "", "apple", "", {}}, {3, "", "Zebra", "", {}}, {4, "", "Mango", "", {}}};
    std::string error, path;
    ASSERT_TRUE(pm::help::WriteLibraryFile(dir / "IDX.HLP", lib, &error)) << error;
    ASSERT_EQ(pm::dos::MapToOs2(dir / "IDX.HLP", path), NO_ERROR);
    HELPINIT hi{};
    hi.cb = sizeof hi;
    hi.pszHelpWindowTitle = const_cast<PSZ>("Index");
    hi.pszHelpLibraryName = path.data();
    HWND hwndHelp = WinCreateHelpInstance(hab, &hi);
    ASSERT_NE(hwndHelp, NULLHANDLE);
    WinSendMsg(hwndHelp, HM_HELP_INDEX, MPVOID, MPVOID);
    // Sorted without regard to case: by byte value "apple" would come last, since small letters
    // follow the capitals.
    EXPECT_EQ(ShownPanel().listTitles, (std::vector<std::string>{"apple", "Mango", "Zebra"}));
    // Of the two panels titled "Zebra" the index leads to panel 1, the first in the library; panel
    // 3 is dropped.
    EXPECT_EQ(ShownPanel().listIds, (std::vector<USHORT>{2, 4, 1}));
    WinDestroyHelpInstance(hwndHelp);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    pm::dos::SetPrefixForTesting({});
    fs::remove_all(dir);
}

}  // namespace
