// The message-sequence matcher itself: what a row accepts and refuses, and
// what a failure prints. A matcher that passed everything would let every
// control and window test pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "os2.h"
#include "support/OwnerFixture.h"

namespace {

using pm::test::kAny;
using pm::test::kOptional;
using pm::test::kSent;
using pm::test::Log;
using pm::test::Mp;
using pm::test::Row;
using pm::test::To;

// The owner gets WM_COMMAND sent, then WM_HELP posted, then WM_CONTROL sent.
class Matcher : public pm::test::OwnerFixture {
protected:
    void SetUp() override {
        OwnerFixture::SetUp();
        if (HasFatalFailure()) return;
        Log().Name(hwndOwner, "owner");
        WinSendMsg(hwndOwner, WM_COMMAND, MPFROMLONG(7), MPFROMLONG(0x12345678));
        WinPostMsg(hwndOwner, WM_HELP, MPFROMLONG(0x00090008), nullptr);
        pm::test::Pump(hab);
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

// A value wider than a ULONG is asked for whole, through Mp(), never cut
// down to its lower half on the way into a row.
static_assert(!std::is_convertible_v<uint64_t, pm::test::Param>);
static_assert(!std::is_convertible_v<uintptr_t, pm::test::Param>);
static_assert(std::is_convertible_v<ULONG, pm::test::Param>);

// A row that asks for the first record value only.
Row RecordRow(ULONG msg, ULONG rec1) {
    Row r{msg};
    r.rec1 = rec1;
    return r;
}

// A row compares every value it asks for with all of what was sent:
// LIT_NONE and LIT_END are values like any other, and a list box index past
// 16 bits is not the index in its low word.
TEST_F(Matcher, ValuesAreComparedWhole) {
    Log().Clear();
    Log().Add(hwndOwner, LM_SELECTITEM, MPFROMLONG(5), MPFROMLONG(TRUE));
    Log().Add(hwndOwner, LM_INSERTITEM, MPFROMLONG(0), nullptr);
    Log().Add(hwndOwner, LM_SETTOPINDEX, MPFROMLBINDEX(0x10007), nullptr);
    Log().Add(hwndOwner, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr);
    struct Case {
        const char* what;
        Row rows[5];
        bool fMatches;
    };
    const Case cases[] = {
        {"what was sent",
         {{LM_SELECTITEM, 5, TRUE},
          {LM_INSERTITEM, 0, 0},
          {LM_SETTOPINDEX, Mp(MPFROMLBINDEX(0x10007))},
          {LM_QUERYSELECTION, ULONG(LIT_FIRST)},
          {0}},
         true},
        {"LIT_NONE where 5 was sent",
         {{LM_SELECTITEM, ULONG(LIT_NONE)}, {LM_INSERTITEM}, {LM_SETTOPINDEX}, {LM_QUERYSELECTION}, {0}},
         false},
        {"LIT_END where 0 was sent",
         {{LM_SELECTITEM}, {LM_INSERTITEM, ULONG(LIT_END)}, {LM_SETTOPINDEX}, {LM_QUERYSELECTION}, {0}},
         false},
        {"index 7 where 0x10007 was sent",
         {{LM_SELECTITEM}, {LM_INSERTITEM}, {LM_SETTOPINDEX, 7}, {LM_QUERYSELECTION}, {0}},
         false},
        {"index 7 made whole where 0x10007 was sent",
         {{LM_SELECTITEM}, {LM_INSERTITEM}, {LM_SETTOPINDEX, Mp(MPFROMLBINDEX(7))}, {LM_QUERYSELECTION}, {0}},
         false},
        {"the low word of index 0x10007",
         {{LM_SELECTITEM}, {LM_INSERTITEM}, Row{LM_SETTOPINDEX}.Mp1Low(7), {LM_QUERYSELECTION}, {0}},
         true},
        {"a record value of 0xFFFFFFFF where 0 was read",
         {{LM_SELECTITEM}, {LM_INSERTITEM}, {LM_SETTOPINDEX}, RecordRow(LM_QUERYSELECTION, ULONG(LIT_NONE)), {0}},
         false},
    };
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

// A failure prints each row beside the message it matched: a row that is
// missing and a message no row asked for get lines of their own, so that the
// rows after them still stand beside their messages.
TEST_F(Matcher, FailurePrintsTheRowsAlongTheMatch) {
    struct Case {
        const char* what;
        Row rows[4];
        const char* lines[4];  // the expected and the seen column of each line, compared from the start
    };
    const Case cases[] = {
        {"a message no row asked for",
         {{WM_COMMAND}, {WM_CONTROL}, {0}},
         {"  0   WM_COMMAND | 0   owner WM_COMMAND", "* - | 1   owner WM_HELP",
          "  1   WM_CONTROL | 2   owner WM_CONTROL"}},
        {"a row that is missing",
         {{WM_COMMAND}, {WM_CHAR}, {WM_HELP}, {WM_CONTROL}},
         {"  0   WM_COMMAND | 0   owner WM_COMMAND", "* 1   WM_CHAR | -", "  2   WM_HELP | 1   owner WM_HELP",
          "  3   WM_CONTROL | 2   owner WM_CONTROL"}},
        {"a row in a message's place",
         {{WM_COMMAND}, {WM_CHAR}, {WM_CONTROL}, {0}},
         {"  0   WM_COMMAND | 0   owner WM_COMMAND", "* 1   WM_CHAR | 1   owner WM_HELP",
          "  2   WM_CONTROL | 2   owner WM_CONTROL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> rows(std::begin(c.rows), std::end(c.rows));
        rows.push_back(Row{0});
        const std::string text = Log().Matches(c.what, rows.data()).message();
        // Each line with its columns' padding taken out.
        std::vector<std::string> lines;
        for (size_t at = text.find("#   seen");
             at != std::string::npos && (at = text.find('\n', at)) != std::string::npos;) {
            const size_t end = text.find('\n', ++at);
            std::string line = text.substr(at, end - at);
            const size_t bar = line.find(" | ");
            if (bar == std::string::npos) break;
            const size_t last = line.find_last_not_of(' ', bar);
            line = line.substr(0, last + 1) + line.substr(bar);
            const size_t state = line.rfind(" sent"), posted = line.rfind(" posted");
            lines.push_back(line.substr(0, std::min(state, posted)));
        }
        std::vector<std::string> expected;
        for (const char* line : c.lines)
            if (line) expected.push_back(line);
        ASSERT_EQ(lines.size(), expected.size()) << text;
        for (size_t k = 0; k < lines.size(); ++k)
            EXPECT_EQ(lines[k].substr(0, expected[k].size()), expected[k]) << text;
    }
}

}  // namespace
