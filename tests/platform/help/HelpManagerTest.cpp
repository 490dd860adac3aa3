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
#include "help/HelpLink.h"
#include "help/HelpManager.h"

namespace {

namespace fs = std::filesystem;
using pm::help::ShownPanel;

std::vector<std::pair<ULONG, ULONG>> g_received;   // (message, mp1) at the client

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == HM_ERROR || msg == HM_HELPSUBITEM_NOT_FOUND) {
        g_received.push_back({msg, LONGFROMMP(mp1)});
        return MRFROMLONG(FALSE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Window 100 has subtable {11 -> 21}, extended panel 20; box 440 -> 30.
USHORT g_subtable[] = {2, 11, 21, 0};
HELPTABLE g_table[] = {{100, g_subtable, 20}, {440, nullptr, 30}, {0, nullptr, 0}};

class HelpManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("help-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        pm::dos::SetPrefixForTesting(dir_ / "prefix");
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        ASSERT_NE(hmq_, NULLHANDLE);
        pm::help::Library lib;
        for (USHORT id : {20, 21, 30})
            lib.panels.push_back({id, "p" + std::to_string(id), "Panel " + std::to_string(id), "Text.", {}});
        lib.panels[0].links = {21};
        std::string error;
        ASSERT_TRUE(pm::help::WriteLibraryFile(dir_ / "TEST.HLP", lib, &error)) << error;
        ASSERT_EQ(pm::dos::MapToOs2(dir_ / "TEST.HLP", libraryPath_), NO_ERROR);

        WinRegisterClass(hab_, "HelpTestClient", ClientProc, 0, 0);
        ULONG fl = FCF_TITLEBAR;
        HWND hwndClient = NULLHANDLE;
        hwndFrame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "HelpTestClient", "App", 0, NULLHANDLE, 100,
                                        &hwndClient);
        ASSERT_NE(hwndFrame_, NULLHANDLE);
        hwndItem_ = WinCreateWindow(hwndClient, WC_STATIC, "", WS_VISIBLE, 0, 0, 10, 10, hwndClient, HWND_TOP, 11,
                                    nullptr, nullptr);
        hwndOther_ = WinCreateWindow(hwndClient, WC_STATIC, "", WS_VISIBLE, 0, 0, 10, 10, hwndClient, HWND_TOP, 12,
                                     nullptr, nullptr);
        g_received.clear();
    }
    void TearDown() override
    {
        if (hwndHelp_)
            WinDestroyHelpInstance(hwndHelp_);
        WinDestroyWindow(hwndFrame_);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
        pm::dos::SetPrefixForTesting({});
        fs::remove_all(dir_);
    }
    HELPINIT Init(const std::string& library)
    {
        library_ = library;
        HELPINIT hi{};
        hi.cb = sizeof hi;
        hi.phtHelpTable = g_table;
        hi.pszHelpWindowTitle = const_cast<PSZ>("Test - Help");
        hi.pszHelpLibraryName = library_.data();
        return hi;
    }
    void CreateInstance()
    {
        HELPINIT hi = Init(libraryPath_);
        hwndHelp_ = WinCreateHelpInstance(hab_, &hi);
        ASSERT_NE(hwndHelp_, NULLHANDLE);
        ASSERT_EQ(hi.ulReturnCode, 0u);
        ASSERT_TRUE(WinAssociateHelpInstance(hwndHelp_, hwndFrame_));
    }

    fs::path dir_;
    std::string libraryPath_, library_;
    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    HWND hwndFrame_ = NULLHANDLE, hwndItem_ = NULLHANDLE, hwndOther_ = NULLHANDLE, hwndHelp_ = NULLHANDLE;
};

// The return code tells the program; stderr tells the user what was looked
// for, where, and why a file was refused.
TEST_F(HelpManager, MissingOrDamagedLibraryIsReportedInTheReturnCode)
{
    HELPINIT hi = Init("NOSUCH.HLP");
    testing::internal::CaptureStderr();
    HWND hwnd = WinCreateHelpInstance(hab_, &hi);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(hwnd, NULLHANDLE);
    EXPECT_EQ(hi.ulReturnCode, ULONG(HMERR_OPEN_LIB_FILE));
    EXPECT_EQ(err.rfind("pm: help library NOSUCH.HLP not found; looked in ", 0), 0u) << err;
    EXPECT_NE(err.find("the program's folder " + fs::path(TAMRIND_BUILD_DIR).string()), std::string::npos) << err;
    EXPECT_NE(err.find("the current folder " + fs::current_path().string()), std::string::npos) << err;
    EXPECT_TRUE(WinDestroyHelpInstance(hwnd));

    fs::resize_file(dir_ / "TEST.HLP", 25);
    hi = Init(libraryPath_);
    testing::internal::CaptureStderr();
    hwnd = WinCreateHelpInstance(hab_, &hi);
    err = testing::internal::GetCapturedStderr();
    ASSERT_NE(hwnd, NULLHANDLE);
    EXPECT_EQ(hi.ulReturnCode, ULONG(HMERR_READ_LIB_FILE));
    EXPECT_NE(err.find("pm: help library " + libraryPath_ + " refused: " + (dir_ / "TEST.HLP").string() + ": "),
              std::string::npos)
        << err;
    EXPECT_TRUE(WinDestroyHelpInstance(hwnd));
    EXPECT_FALSE(WinDestroyHelpInstance(hwnd));   // stale handle
}

TEST_F(HelpManager, FrameHelpResolvesThroughTheTables)
{
    CreateInstance();
    EXPECT_EQ(WinQueryHelpInstance(hwndItem_), hwndHelp_);
    struct Case {
        HWND* focus;
        USHORT panel;
        bool subitemNotice;
    } cases[] = {{&hwndItem_, 21, false}, {&hwndOther_, 20, true}};
    for (const Case& c : cases) {
        g_received.clear();
        ASSERT_TRUE(pm::help::HelpForFrame(hwndFrame_, *c.focus));
        EXPECT_EQ(ShownPanel().id, c.panel);
        EXPECT_EQ(!g_received.empty() && g_received[0].first == HM_HELPSUBITEM_NOT_FOUND, c.subitemNotice);
    }
    EXPECT_EQ(ShownPanel().listIds, std::vector<USHORT>{21});
}

TEST_F(HelpManager, DisplayHelpAndItsErrors)
{
    CreateInstance();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPFROMSHORT(30), MPFROMSHORT(HM_RESOURCEID))), 0u);
    EXPECT_EQ(ShownPanel().id, 30);
    EXPECT_EQ(ShownPanel().title, "Panel 30");
    WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPFROMP("P21"), MPFROMSHORT(HM_PANELNAME));
    EXPECT_EQ(ShownPanel().id, 21);
    WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPVOID, MPVOID);
    EXPECT_TRUE(ShownPanel().usingHelp);
    WinSendMsg(hwndHelp_, HM_HELP_INDEX, MPVOID, MPVOID);
    EXPECT_TRUE(ShownPanel().index);
    EXPECT_EQ(ShownPanel().listIds.size(), 3u);
    WinSendMsg(hwndHelp_, HM_DISMISS_WINDOW, MPVOID, MPVOID);
    EXPECT_EQ(ShownPanel().hwndHelpFrame, NULLHANDLE);

    g_received.clear();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndHelp_, HM_DISPLAY_HELP, MPFROMSHORT(99), MPFROMSHORT(HM_RESOURCEID))),
              ULONG(HMERR_PANEL_NOT_FOUND));
    pm::help::ShowHelpForMessageBox(hwndFrame_, 441);
    pm::help::ShowHelpForMessageBox(hwndFrame_, 440);
    EXPECT_EQ(ShownPanel().id, 30);
    const std::vector<std::pair<ULONG, ULONG>> expected = {{HM_ERROR, HMERR_PANEL_NOT_FOUND},
                                                           {HM_ERROR, HMERR_HELPITEM_NOT_FOUND}};
    EXPECT_EQ(g_received, expected);
}

}  // namespace
