// Keys typed on the X server, as a user types them (xdotool, through the X
// server's keyboard), reach an entry field in the window: letters of the
// layout with Shift, Caps Lock and AltGr, dead keys and the letter (or Space)
// after them composed by the locale's compose table, all in the code page; a
// character the code page lacks is not typed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/display/x11/XWindowTests.h"
#include "win/Input.h"

namespace {

int Sh(const std::string& command) { return std::system(command.c_str()); }

// One test, one process (ctest runs each alone): the platform keeps its display open to the end.
TEST(X11Typing, DeadKeysAndLettersOfTheLayoutTypeTheCodePagesCharacters) {
    for (const char* tool : {"Xvfb", "xdotool", "setxkbmap"})
        if (!pm::test::Installed(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup.sh installs it)";
    pm::test::PrivateX x("640x480x24");
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    // A layout with dead keys of its own (' ` ^ before a letter), as a user's
    // keyboard has them.
    ASSERT_EQ(Sh("setxkbmap -display " + x.Display() + " -layout us -variant intl"), 0);
    pm::test::Env env;
    env.Set("LC_ALL", "C.UTF-8");  // whose compose table has the dead keys
    env.Set("XCOMPOSEFILE", std::nullopt);
    pm::test::TempPrefix prefix;
    pm::test::Watchdog watchdog{60, "the typing test did not finish"};
    const HAB hab = pm::test::OpenWindow(env, x.Display());
    ASSERT_TRUE(hab) << "the window did not open";
    HWND entry = WinCreateWindow(HWND_DESKTOP, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 10, 100, 300, 24, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(entry);
    WinSetFocus(HWND_DESKTOP, entry);
    auto pump = [&] {
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
        pm::win::QueryIdleSource()->OnIdle(0);
    };
    pump();
    // The keyboard goes where the pointer is (no window manager): over the window.
    const std::string xdo = "DISPLAY=" + x.Display() + " xdotool ";
    ASSERT_EQ(Sh(xdo + "mousemove 320 240"), 0);
    // a, é (dead acute, e), à (dead grave, a), ô (dead circumflex, o), then
    // the euro sign the code page lacks, then z; É (dead acute, Shift+e), the
    // apostrophe (dead acute, Space), ä (AltGr+q), A (Caps Lock, a).
    ASSERT_EQ(Sh(xdo + "type --delay 30 a"), 0);
    ASSERT_EQ(Sh(xdo + "key --delay 30 dead_acute e dead_grave a dead_circumflex o EuroSign z"), 0);
    ASSERT_EQ(Sh(xdo + "key --delay 30 dead_acute shift+e dead_acute space ISO_Level3_Shift+q Caps_Lock a Caps_Lock"),
              0);
    const std::string want =
        "a\x82\x85\x93z\x90'\x84"
        "A";
    char text[64] = {};
    // Until all has come, or a while after the last key: a key lost shows as what did come.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WinQueryWindowText(entry, sizeof text, text) < LONG(want.size()) && std::chrono::steady_clock::now() < end)
        pump();
    EXPECT_EQ(std::string(text), want);
    WinDestroyWindow(entry);
    WinTerminate(hab);
}

}  // namespace
