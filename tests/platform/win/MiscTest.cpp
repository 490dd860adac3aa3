// Upper-casing, the alarm and system values.
#include "support/WinTest.h"

#include "display/Input.h"
#include "win/Events.h"

namespace pm::test {
namespace {

using Misc = WinTest;

TEST_F(Misc, UpperCasesAsciiAndTheLettersOfTheCodePage) {
    struct Case {
        ULONG cp;
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {437, "abc xyz 09!", "ABC XYZ 09!"},
        {437, "\x81\x82\x84\xA4", "\x9A\x90\x8E\xA5"},  // u-, e-acute, a-umlaut, n-tilde
        {437, "\x83\xA0", "\x83\xA0"},                  // a-circumflex and a-acute have no capital in 437
        {850, "\x83\xA0\x9B\xE4", "\xB6\xB5\x9D\xE5"},  // ... but they do in 850
        {0, "m\x94", "M\x99"},                          // 0: the process code page (437)
        {850, "\xE1", "\xE1"},                          // sharp s stays
    };
    for (const Case& c : cases) {
        // WinUpper changes the text in place, so it works on a copy of the literal. It returns the
        // length of the text, even when no letter changed.
        std::string s = c.in;
        EXPECT_EQ(WinUpper(hab_, c.cp, 0, s.data()), LONG(s.size()));
        EXPECT_EQ(s, c.want) << c.cp << " " << c.in;
    }
    char buf[] = "x";
    EXPECT_EQ(WinUpper(hab_, 1252, 0, buf), 0) << "not a code page of the system";
}

TEST_F(Misc, AlarmIsRecorded) {
    pm::win::ClearEvents();
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_WARNING));
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
    EXPECT_FALSE(WinAlarm(HWND_DESKTOP, 7));
    const std::vector<ULONG> want = {WA_WARNING, WA_ERROR};
    EXPECT_EQ(pm::win::Alarms(), want);
    // A character typed into the host window that the code page lacks.
    pm::win::ClearEvents();
    pm::display::CurrentSink().Refused();
    EXPECT_EQ(pm::win::Alarms(), std::vector<ULONG>{WA_ERROR});
}

TEST_F(Misc, ScreenSizeComesFromTheDesktop) {
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(HWND_DESKTOP, &swp));
    EXPECT_GT(swp.cx, 0);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), swp.cx);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), swp.cy);
    // An unknown index gives 0, which alone could be taken for a value; the error code tells the
    // two apart.
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, 9999), 0);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab_)), ULONG(PMERR_PARAMETER_OUT_OF_RANGE));
}

}  // namespace
}  // namespace pm::test
