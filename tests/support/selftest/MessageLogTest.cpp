// The message-sequence matcher itself: what a row accepts and refuses, and
// what a failure prints. A matcher that passed everything would let every
// control and window test pass.
#include <gtest/gtest.h>

#include <string>

#include "os2.h"
#include "support/OwnerFixture.h"

namespace {

using pm::test::kAny;
using pm::test::kOptional;
using pm::test::kSent;
using pm::test::To;
using pmtest::Log;
using pmtest::Row;

// The owner gets WM_COMMAND sent, then WM_HELP posted, then WM_CONTROL sent.
class Matcher : public pmtest::OwnerFixture {
protected:
    void SetUp() override {
        OwnerFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the messages would go to a window that may not exist.
        if (HasFatalFailure()) return;
        Log().Name(hwndOwner, "owner");
        WinSendMsg(hwndOwner, WM_COMMAND, MPFROMLONG(7), MPFROMLONG(0x12345678));
        // The two words of mp1 differ, 8 low and 9 high, so the low word rows can show that 8
        // matches and 9, the high word, does not.
        WinPostMsg(hwndOwner, WM_HELP, MPFROMLONG(0x00090008), nullptr);
        // A posted message waits in the queue until it is pumped. Doing that here puts WM_HELP
        // between the two sent messages; pumped later, it would be logged after WM_CONTROL.
        pmtest::Pump(hab);
        WinSendMsg(hwndOwner, WM_CONTROL, MPFROM2SHORT(5, LN_SELECT), nullptr);
    }
};

TEST_F(Matcher, RowsAcceptWhatHappenedAndRefuseTheRest) {
    // Packs the same two halves as the MPFROM2SHORT in SetUp: 5 in the low word and LN_SELECT in
    // the high word.
    const ULONG kSelect = MAKEULONG(5, LN_SELECT);
    struct Case {
        const char* what;
        // Room for four rows and the {0} row that ends a table.
        Row rows[5];
        bool fMatches;
    };
    // All cases run against the same three logged messages, and many refusals change one detail of
    // an accepted table, such as mp2 ending in 9 instead of 8. In the optional posted case,
    // WM_COMMAND came sent, so that row is skipped and WM_HELP is then compared with WM_COMMAND,
    // which fails.
    const Case cases[] = {
        {"messages alone", {{WM_COMMAND}, {WM_HELP}, {WM_CONTROL}, {0}}, true},
        {"the window by name", {To("owner", WM_COMMAND), To("owner", WM_HELP), To("owner", WM_CONTROL), {0}}, true},
        {"a window by the wrong name", {To("other", WM_COMMAND), {WM_HELP}, {WM_CONTROL}, {0}}, false},
        {"parameters", {{WM_COMMAND, 7, 0x12345678}, {WM_HELP, 0x00090008, 0}, {WM_CONTROL, kSelect, kAny}, {0}}, true},
        {"a wrong mp2", {{WM_COMMAND, 7, 0x12345679}, {WM_HELP}, {WM_CONTROL}, {0}}, false},
        {"a wrong mp1", {{WM_COMMAND}, {WM_HELP}, {WM_CONTROL, MAKEULONG(5, LN_ENTER)}, {0}}, false},
        {"the low word of mp1", {{WM_COMMAND}, Row{WM_HELP}.Mp1Low(8), {WM_CONTROL}, {0}}, true},
        {"a wrong low word", {{WM_COMMAND}, Row{WM_HELP}.Mp1Low(9), {WM_CONTROL}, {0}}, false},
        {"sent and posted", {Row{WM_COMMAND}.Sent(), Row{WM_HELP}.Posted(), Row{WM_CONTROL}.Sent(), {0}}, true},
        {"a sent message taken for posted", {Row{WM_COMMAND}.Posted(), {WM_HELP}, {WM_CONTROL}, {0}}, false},
        {"a posted message taken for sent", {{WM_COMMAND}, {WM_HELP, kAny, kAny, kSent}, {WM_CONTROL}, {0}}, false},
        {"an optional row that is missing",
         {{WM_COMMAND}, Row{WM_CHAR}.Optional(), {WM_HELP}, {WM_CONTROL}, {0}},
         true},
        {"an optional row that is there", {{WM_COMMAND}, {WM_HELP, kAny, kAny, kOptional}, {WM_CONTROL}, {0}}, true},
        {"an optional row at the end", {{WM_COMMAND}, {WM_HELP}, {WM_CONTROL}, Row{WM_CHAR}.Optional(), {0}}, true},
        {"an optional posted row that came sent",
         {Row{WM_COMMAND}.Posted().Optional(), {WM_HELP}, {WM_CONTROL}, {0}},
         false},
        {"a missing row", {{WM_COMMAND}, {WM_CONTROL}, {0}}, false},
        {"one row too many", {{WM_COMMAND}, {WM_HELP}, {WM_CONTROL}, {WM_COMMAND}, {0}}, false},
        {"the wrong order", {{WM_HELP}, {WM_COMMAND}, {WM_CONTROL}, {0}}, false},
        {"nothing", {{0}}, false},
    };
    // The result is converted to bool because a refusal is the expected answer in many cases and
    // must not fail the test by itself.
    for (const Case& c : cases) EXPECT_EQ(bool(Log().Matches(c.what, c.rows)), c.fMatches) << c.what;
}

TEST_F(Matcher, FailureNamesTheTableTheWindowsAndTheMessages) {
    // These go straight into the log after the three messages from SetUp, without being sent to
    // the window.
    Log().Add(hwndOwner, LM_INSERTITEM, MPFROMSHORT(LIT_END), nullptr);
    Log().Add(hwndOwner, BKM_TURNTOPAGE, MPFROMLONG(3), nullptr);
    Log().Add(hwndOwner, WM_USER + 2, nullptr, nullptr);
    // The first row fits, but the second meets the posted WM_HELP, so the match fails and has a
    // message to examine.
    const Row rows[] = {To("owner", WM_COMMAND), Row{SPBM_SPINUP}.Posted(), {0}};
    const std::string text = Log().Matches("turning a page", rows).message();
    // Each part is searched for on its own, so order and layout stay free. SPBM_SPINUP was never
    // logged and LM_INSERTITEM is in no row, so the text must show both the expected rows and the
    // log.
    for (const char* part :
         {"\"turning a page\"", "owner WM_COMMAND", "SPBM_SPINUP posted", "owner WM_HELP", "owner WM_CONTROL",
          "owner LM_INSERTITEM", "owner BKM_TURNTOPAGE", "owner WM_USER+2", " sent", " posted"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

}  // namespace
