/*
 * Runs the driver against a live message loop and one small window, then compares what the window
 * received with what the steps asked for. A test queues steps on the fixture's driver before
 * calling Run, which installs the driver, pumps messages until the loop is quit, and uninstalls
 * it. The window procedure writes into the global g_seen as messages arrive, so the results are
 * read after Run returns. FailureOf takes the same path with a script and a driver of its own, for
 * tests that run several scripts. Time comes from a virtual clock that SetUp starts one minute
 * before the end of 1993.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/Display.h"
#include "driver/Driver.h"
#include "dos/Clock.h"
#include "os2.h"
#include "support/Watchdog.h"

namespace {

// What the test window saw.
struct Seen {
    std::vector<POINTL> clicks;
    // One entry for each WM_CONTEXTMENU; the value pushed has no meaning, only the size is
    // checked.
    std::vector<int> contextMenus;
    int doubleClicks = 0;
    std::string chars;
    std::vector<USHORT> vkeys;
    // The clock's reading when each WM_TIMER was handled, so a test can tell when a tick came and
    // not only that it came.
    std::vector<uint32_t> timerTicks;
    // Stays 0 until WinMessageBox returns, that is, until the box is gone.
    ULONG boxResult = 0;
};
// A window procedure is a plain function with no access to the fixture, so it records here; SetUp
// empties it, or one test would see another's input.
Seen g_seen;

MRESULT EXPENTRY TestWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_BUTTON1DOWN:
        // The position is relative to the window, x in the low half of mp1 and y in the high half;
        // the SHORT casts keep the sign of a point outside it.
        g_seen.clicks.push_back(POINTL{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))});
        // Characters go to the window with the focus, which is why the tests here that type click
        // on 77 first.
        WinSetFocus(HWND_DESKTOP, hwnd);
        break;
    case WM_BUTTON1DBLCLK: ++g_seen.doubleClicks; break;
    case WM_CONTEXTMENU: g_seen.contextMenus.push_back(1); return 0;
    case WM_CHAR:
        // Releases are skipped, so each key counts once.
        if (!(CHARMSG_FS(mp1) & KC_KEYUP)) {
            // The virtual key is looked at first: Enter carries the character 0x0D as well, and
            // must land in vkeys and not in chars. An 'm' is not recorded either; it opens a modal
            // box, and this call does not return until the box closes, so the driver's next steps
            // run while it is still waiting.
            if (CHARMSG_VKEY(mp2))
                g_seen.vkeys.push_back(CHARMSG_VKEY(mp2));
            else if (CHARMSG_CHR(mp2) == 'm')
                g_seen.boxResult = WinMessageBox(HWND_DESKTOP, hwnd, "Really go?", "Ask", 0, MB_YESNO);
            else if (CHARMSG_CHR(mp2))
                g_seen.chars.push_back(char(CHARMSG_CHR(mp2)));
        }
        return MRFROMLONG(TRUE);
    case WM_TIMER: g_seen.timerTicks.push_back(pm::clock::TickMs()); return 0;
    case WM_PAINT: {
        // Beginning and ending the paint validates the window; without it WM_PAINT would keep
        // coming and the queue would never fall idle.
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        GpiErase(hps);
        WinEndPaint(hps);
        return 0;
    }
    }
    // Messages that leave the switch by break, the button presses among them, still get their
    // default handling.
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A window system with one 200 x 100 window at (100, 50), and a loop that
// runs until the driver quits it, under a watchdog.
class DriverRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Order matters below: the virtual clock is in place before the window system starts, and
        // the class is registered before a window of it is made.
        g_seen = Seen{};
        // The script cases rely on this moment: 12:00:00 on the same day lies behind it and is
        // refused, while 1994-01-01 00:00:00 lies one minute ahead and is accepted.
        pm::clock::UseVirtual(pm::clock::LocalMsFromDate(1993, 12, 31, 23, 59, 0, 0));
        hab_ = WinInitialize(0);
        ASSERT_NE(hab_, NULLHANDLE);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        ASSERT_NE(hmq_, NULLHANDLE);
        ASSERT_TRUE(WinRegisterClass(hab_, "DriverTest", TestWndProc, 0, 0));
        hwnd_ = WinCreateWindow(HWND_DESKTOP, "DriverTest", "Target", WS_VISIBLE, 100, 50, 200, 100, NULLHANDLE,
                                HWND_TOP, 77, nullptr, nullptr);
        ASSERT_NE(hwnd_, NULLHANDLE);
    }
    // GoogleTest calls this even when an ASSERT in SetUp failed, hence the checks for null
    // handles. Things go in the reverse order of their making. Uninstall may come a second time
    // here, or for a driver that was never installed, as when a test uses only FailureOf.
    void TearDown() override {
        driver_.Uninstall();
        if (hwnd_) WinDestroyWindow(hwnd_);
        if (hmq_) WinDestroyMsgQueue(hmq_);
        if (hab_) WinTerminate(hab_);
        pm::clock::UseReal();
    }
    void Run() { Run(driver_); }
    void Run(pm::driver::Driver& driver) {
        // A step that never finishes would leave WinGetMsg waiting for ever; the watchdog bounds
        // that to 30 seconds.
        pm::test::Watchdog watchdog(30, "the message loop did not end");
        driver.Install();
        QMSG qmsg;
        while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &qmsg);
        driver.Uninstall();
    }
    // Runs a script of its own, and tells how it failed ("" if it did not).
    std::string FailureOf(const std::string& script) {
        std::vector<pm::driver::Step> steps;
        std::string error;
        if (!pm::driver::ParseScript(script, &steps, &error)) return "does not parse: " + error;
        // A fresh driver for each script, so that a failure or a step count does not carry over.
        // The window, the clock and g_seen are shared by all scripts of one test.
        pm::driver::Driver driver;
        driver.OnFailure([](const std::string&) {});
        driver.Add(steps);
        Run(driver);
        return driver.Failed() ? driver.Failure() : std::string();
    }

    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    HWND hwnd_ = NULLHANDLE;
    pm::driver::Driver driver_;
    std::vector<std::string> failures_;
};

TEST_F(DriverRun, ClicksReachTheCentreAndKeysTheFocus) {
    driver_.Click("77");
    driver_.Type("Hi");
    driver_.Key("Enter");
    driver_.Click("text:Target");
    Run();
    EXPECT_FALSE(driver_.Failed()) << driver_.Failure();
    // A second press taken as a double click would go to doubleClicks and leave only one entry
    // here.
    ASSERT_EQ(g_seen.clicks.size(), 2u) << "two single clicks, not a double click";
    // The centre of a 200 x 100 window in its own coordinates: 200 / 2 and 100 / 2. That these
    // equal the window's place on the desktop is chance.
    EXPECT_EQ(g_seen.clicks[0].x, 100);
    EXPECT_EQ(g_seen.clicks[0].y, 50);
    EXPECT_EQ(g_seen.chars, "Hi");
    ASSERT_EQ(g_seen.vkeys.size(), 1u);
    EXPECT_EQ(g_seen.vkeys[0], VK_NEWLINE);
    EXPECT_TRUE(driver_.Done());
}

TEST_F(DriverRun, RightAndDoubleClicksReachTheWindow) {
    driver_.RightClick("77");
    driver_.DoubleClick("77");
    Run();
    EXPECT_FALSE(driver_.Failed()) << driver_.Failure();
    EXPECT_EQ(g_seen.contextMenus.size(), 1u);
    EXPECT_EQ(g_seen.doubleClicks, 1);
    EXPECT_EQ(g_seen.clicks.size(), 1u) << "the second press of a double click is no single click";
}

// Each kind of step says what it did not find, after the step as written.
TEST_F(DriverRun, EachStepTellsWhyItFails) {
    // In the box cases the click gives the focus, the typed 'm' opens the box, and the third line
    // meets it while it is up. In "77/3" the window 77 is found as part 1, so the message blames
    // part 2.
    const struct {
        const char* script;
        const char* failure;
    } cases[] = {
        {"key Hyper+X", "line 1: key \"Hyper+X\": unknown modifier 'Hyper' in 'Hyper+X'"},
        {"dblclick 99", "line 1: dblclick \"99\": no visible window matches '99'"},
        {"rightclick 77/what:x",
         "line 1: rightclick \"77/what:x\": 'what:x' in '77/what:x' is not an id, text: or class: part"},
        {"menu File", "line 1: menu \"File\": no menu is shown"},
        {"answer OK", "line 1: answer \"OK\": no message box is up"},
        {"click 77\ntype m\nanswer Maybe",
         "line 3: answer \"Maybe\": the message box \"Really go?\" has no button \"Maybe\" (it has Yes, No)"},
        {"click 77\ntype m\nexpect-box Gone",
         "line 3: expect-box \"Gone\": no message box with \"Gone\" was shown (shown: Really go?"},
        {"click 77\ntype m\nquit", "line 3: quit: unexpected message box \"Really go?\" (Ask)"},
        {"expect-window 77/3", "line 1: expect-window \"77/3\": no visible window matches '77/3' (part 2 not found)"},
        {"clock 1993-12-31 12:00:00",
         "line 1: clock \"1993-12-31\" \"12:00:00\": the clock cannot be set back once the program runs"},
        {"exists /nonexistent/a.bmp", "line 1: exists \"/nonexistent/a.bmp\": there is no file /nonexistent/a.bmp"},
        {"contains /nonexistent/a.log x",
         "line 1: contains \"/nonexistent/a.log\" \"x\": cannot read /nonexistent/a.log"},
        {"contains /dev/null x", "line 1: contains \"/dev/null\" \"x\": cannot read /dev/null: a device, not a file"},
        {"dump /nonexistent/tree.txt", "line 1: dump \"/nonexistent/tree.txt\": cannot write /nonexistent/tree.txt"},
        {"idle\nclock 1994-01-01 00:00:00\npass 5s\nexpect-window 77\nquit", ""},
    };
    for (const auto& c : cases) {
        const std::string failure = FailureOf(c.script);
        // Only the start of the message is compared, so an expected text may stop early, as the
        // one ending in "(shown: Really go?" does. An empty text would match the start of
        // anything, so success is compared in full.
        if (*c.failure)
            EXPECT_EQ(failure.substr(0, std::strlen(c.failure)), c.failure) << c.script;
        else
            EXPECT_EQ(failure, "") << c.script;
    }
}

TEST_F(DriverRun, DumpsListTheWindows) {
    const std::string path = ::testing::TempDir() + "driver-dump.txt";
    // A dump left by an earlier run could otherwise satisfy the search below.
    std::remove(path.c_str());
    driver_.Add(pm::driver::Step{pm::driver::StepKind::Dump, path, {}, 0, 0});
    Run();
    EXPECT_FALSE(driver_.Failed()) << driver_.Failure();
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    // The rectangle is given by its corners: 100 + 200 = 300 and 50 + 100 = 150.
    EXPECT_NE(text.str().find(" DriverTest id 77 \"Target\" (100,50)-(300,150)"), std::string::npos) << text.str();
    std::remove(path.c_str());
}

TEST_F(DriverRun, PassingTimeFiresEachTimerAtItsTime) {
    ASSERT_NE(WinStartTimer(hab_, hwnd_, 1, 1000), 0u);
    const uint32_t start = pm::clock::TickMs();
    // With a timer of 1000 ms, 3500 ms hold the ticks at 1000, 2000 and 3000; the fourth would
    // come at 4000. Jumping the clock straight to the end would give the ticks the wrong times.
    driver_.Pass(3500);
    driver_.Add(pm::driver::Step{pm::driver::StepKind::Idle, {}, {}, 0, 0});
    Run();
    EXPECT_FALSE(driver_.Failed()) << driver_.Failure();
    ASSERT_EQ(g_seen.timerTicks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(g_seen.timerTicks[i] - start, 1000u * (i + 1)) << "tick " << i;
    // The clock stands exactly where Pass left it, so the Idle step after it took no virtual time.
    EXPECT_EQ(pm::clock::TickMs() - start, 3500u);
}

TEST_F(DriverRun, AFailingStepStopsTheRunWithItsReason) {
    std::string reported;
    driver_.OnFailure([&](const std::string& m) { reported = m; });
    driver_.Click("77/text:Nowhere");
    driver_.Type("never");
    Run();
    ASSERT_TRUE(driver_.Failed());
    EXPECT_EQ(reported, driver_.Failure());
    EXPECT_NE(reported.find("no visible window matches '77/text:Nowhere' (part 2 not found)"), std::string::npos)
        << reported;
    EXPECT_EQ(g_seen.chars, "");
    // Only completed steps count: the first one failed, and the Type after it never ran, which is
    // also why no characters arrived.
    EXPECT_EQ(driver_.StepsRun(), 0u);
}

// ExpectBox and Answer are carried out while the window procedure is still inside WinMessageBox.
// Once "Yes" ends that call, the 'k' reaches the window again.
TEST_F(DriverRun, MessageBoxesAreExpectedAndAnswered) {
    driver_.Click("77");
    driver_.Type("m");
    driver_.ExpectBox("Really");
    driver_.Answer("Yes");
    driver_.Type("k");
    Run();
    EXPECT_FALSE(driver_.Failed()) << driver_.Failure();
    EXPECT_EQ(g_seen.boxResult, ULONG(MBID_YES));
    // No 'm' here, as the window procedure spends it on opening the box.
    EXPECT_EQ(g_seen.chars, "k");
}

// The box is neither expected nor answered, so the step after it fails instead of typing into it.
// The click and the 'm' are the two steps that count as run.
TEST_F(DriverRun, AnUnexpectedBoxFailsTheNextStep) {
    driver_.OnFailure([](const std::string&) {});
    driver_.Click("77");
    driver_.Type("m");
    driver_.Type("k");
    Run();
    ASSERT_TRUE(driver_.Failed());
    EXPECT_NE(driver_.Failure().find("unexpected message box \"Really go?\" (Ask)"), std::string::npos)
        << driver_.Failure();
    EXPECT_EQ(driver_.StepsRun(), 2u);
}

TEST_F(DriverRun, ListItemsAreClickedByTheirText) {
    HWND list =
        WinCreateWindow(hwnd_, WC_LISTBOX, "", WS_VISIBLE, 10, 10, 150, 80, hwnd_, HWND_TOP, 5, nullptr, nullptr);
    ASSERT_NE(list, NULLHANDLE);
    const char* items[] = {"ALPHA.BMP",   "BETA.BMP", "GAMMA.BMP", "DELTA.BMP",
                           "EPSILON.BMP", "ZETA.BMP", "ETA.BMP",   "THETA.BMP"};
    // LIT_END appends, so positions follow the array from 0 and THETA.BMP is item 7.
    for (const char* item : items) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
    driver_.OnFailure([](const std::string&) {});
    driver_.SelectItem("77/5", "gamma.bmp");
    driver_.SelectItem("77/5", "THETA.BMP");  // below the visible rows: scrolled into view first
    driver_.SelectItem("77/5", "OMEGA.BMP");
    Run();
    EXPECT_EQ(driver_.StepsRun(), 2u) << driver_.Failure();
    // The failed third select leaves the selection of the second in place.
    EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID))), 7);
    EXPECT_NE(driver_.Failure().find("the list has no item \"OMEGA.BMP\" (it has 8: ALPHA.BMP, BETA.BMP"),
              std::string::npos)
        << driver_.Failure();
}

// A script names items as the user reads them: in UTF-8, without regard to
// case in the code page too (E-acute finds e-acute), and a failure tells the
// items in UTF-8 again.
TEST_F(DriverRun, ScriptsFindItemsWithAccentsWhateverTheirCase) {
    HWND list =
        WinCreateWindow(hwnd_, WC_LISTBOX, "", WS_VISIBLE, 10, 10, 150, 80, hwnd_, HWND_TOP, 5, nullptr, nullptr);
    ASSERT_NE(list, NULLHANDLE);
    // The plain "cafe.bmp" is a decoy at position 0: ignoring case must not mean ignoring accents,
    // so the select has to end on position 1.
    for (const char* item : {"cafe.bmp", "caf\x82.bmp"})
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
    std::vector<pm::driver::Step> steps;
    std::string error;
    // The second literal is split because A is a hexadecimal digit and would be read as part of
    // the escape \x87.
    ASSERT_TRUE(
        pm::driver::ParseScript("select 77/5 CAF\xC3\x89.BMP\nselect 77/5 \xC3\x87"
                                "A.bmp\n",
                                &steps, &error))
        << error;
    driver_.OnFailure([](const std::string&) {});
    driver_.Add(steps);
    Run();
    EXPECT_EQ(driver_.StepsRun(), 1u) << driver_.Failure();
    EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID))), 1);
    EXPECT_NE(driver_.Failure().find("the list has no item \"\xC3\x87"
                                     "A.bmp\" (it has 2: cafe.bmp, caf\xC3\xA9.bmp)"),
              std::string::npos)
        << driver_.Failure();
}

TEST_F(DriverRun, FilesAreCheckedForTheirText) {
    const std::string path = ::testing::TempDir() + "driver-log.txt";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("CASTLE.BMP selected at 23:59 on 12/31/93\r\n", f);
        // Closed before the run, so that the text is on disk when the steps read the file.
        std::fclose(f);
    }
    std::vector<pm::driver::Step> steps;
    std::string error;
    ASSERT_TRUE(pm::driver::ParseScript(
        "exists " + path + "\ncontains " + path + " \"selected at 23:59\"\n" + "contains " + path + " \"at noon\"\n",
        &steps, &error))
        << error;
    driver_.OnFailure([](const std::string&) {});
    driver_.Add(steps);
    Run();
    ASSERT_TRUE(driver_.Failed());
    EXPECT_EQ(driver_.StepsRun(), 2u);
    EXPECT_EQ(driver_.Failure(),
              "line 3: contains \"" + path + "\" \"at noon\": " + path + " does not contain \"at noon\"");
    std::remove(path.c_str());
}

}  // namespace
