// The desktop lookup against handle tables written into a test's own system
// profiles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos/TempPrefix.h"
#include "dos/SystemNames.h"
#include "tamrind.h"

namespace {

using Bytes = std::string;

// A node record as the handle table stores it, from the zero byte before its tag.
Bytes Node(Bytes handle, char flag, const std::string& name) {
    // Lays out zero, tag, flag, one filler byte, two handle bytes, 24 filler bytes, then the name
    // and its closing zero. The name therefore starts at offset 33, and a record takes 34 bytes
    // plus the name's length: 41 for "My Desk".
    Bytes b;
    b += '\0';
    b += "NODE";
    b += flag;
    b += '\x7f';  // not read
    b += handle;
    // The filler is neither zero nor a letter of the tag, so no second candidate can begin inside
    // a record by accident.
    b += Bytes(24, '\x55');
    b += name;
    b += '\0';
    return b;
}

// The explicit length keeps byte strings right when they hold zeros, as the location below does;
// these two bytes are 0x1234, low byte first.
const Bytes kHandle("\x34\x12", 2);

// The defaults describe a lookup that gets as far as the default table. A row changes just what it
// is about and supplies the block.
struct Profiles {
    bool fLocation = true;
    // Four bytes are stored, with the handle in the first two; the table records hold those two
    // alone.
    Bytes location = kHandle + Bytes("\0\0", 2);
    bool fActiveHandles = false;
    std::string activeApp;
    std::string blockApp = "PM_Workplace:Handles";
    std::string blockKey = "BLOCK1";
    Bytes block;
};

// Returns void because ASSERT_TRUE leaves the enclosing function without a value.
void Write(const Profiles& p) {
    if (p.fLocation) {
        ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "PM_Workplace:Location", "<WP_DESKTOP>", p.location.data(),
                                        (ULONG)p.location.size()));
    }
    if (p.fActiveHandles) {
        ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_Workplace:ActiveHandles", "HandlesAppName",
                                          p.activeApp.c_str()));
    }
    // An empty block is still written under BLOCK1, with length 0, which is what the EmptyBlock
    // row relies on.
    if (!p.block.empty() || p.blockKey == "BLOCK1") {
        ASSERT_TRUE(PrfWriteProfileData(HINI_SYSTEMPROFILE, p.blockApp.c_str(), p.blockKey.c_str(), p.block.data(),
                                        (ULONG)p.block.size()));
    }
}

struct Case {
    const char* name;
    Profiles profiles;
    bool fFound;
    const char* title;
};

// GoogleTest finds this overload by argument type and prints the row's name in place of a dump of
// its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Edits a fresh set of defaults, so rows cannot affect one another. The plain function pointer
// accepts the lambdas below because they capture nothing.
Case Make(const char* name, bool fFound, const char* title, void (*edit)(Profiles&)) {
    Case c{name, {}, fFound, title};
    edit(c.profiles);
    return c;
}

class DesktopLookup : public testing::TestWithParam<Case> {};

TEST_P(DesktopLookup, FindsTheDesktopNodeOrLeavesTheTitle) {
    // Must exist before Write, so that the entries land in profiles belonging to this row and
    // nothing carries over to the next.
    pm::test::TempPrefix prefix;
    Write(GetParam().profiles);
    AppState state{};
    // A marker to tell a title left alone from one that was cleared or partly copied: rows that
    // find nothing expect this very text back.
    std::strcpy(state.szDesktopTitle, "unchanged");
    EXPECT_EQ(QueryDesktopTitle(&state), GetParam().fFound ? TRUE : FALSE);
    EXPECT_STREQ(state.szDesktopTitle, GetParam().title);
}

// The last argument turns each row's name into the end of its test name, so the names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, DesktopLookup,
    testing::Values(Make("Found", true, "My Desk",
                         [](Profiles& p) { p.block = Bytes("xx") + Node(kHandle, 1, "My Desk"); }),
                    Make("NoLocation", false, "unchanged",
                         [](Profiles& p) {
                             p.fLocation = false;
                             p.block = Node(kHandle, 1, "My Desk");
                         }),
                    Make("LocationTooShort", false, "unchanged",
                         [](Profiles& p) {
                             p.location = Bytes("\x34", 1);
                             // The record's handle is what the single location byte would give if
                             // the missing one were taken as zero, so such a reading would wrongly
                             // find this desktop.
                             p.block = Node(Bytes("\x34\x00", 2), 1, "My Desk");
                         }),
                    Make("ActiveHandlesNamesAnotherTable", true, "Other Desk",
                         [](Profiles& p) {
                             p.fActiveHandles = true;
                             p.activeApp = "PM_Workplace:HandlesX";
                             // The block goes into the named table alone; the title can be found
                             // only by following the active handles entry.
                             p.blockApp = "PM_Workplace:HandlesX";
                             p.block = Node(kHandle, 1, "Other Desk");
                         }),
                    Make("NamedTableWithoutBlock", false, "unchanged",
                         [](Profiles& p) {
                             // The named table has no BLOCK1; the default table is not consulted.
                             p.fActiveHandles = true;
                             p.activeApp = "PM_Workplace:HandlesY";
                             p.block = Node(kHandle, 1, "Default Desk");
                         }),
                    Make("FlagNotOneSkipped", true, "Second",
                         [](Profiles& p) { p.block = Node(kHandle, 2, "First") + Node(kHandle, 1, "Second"); }),
                    Make("TagWithoutZeroBefore", false, "unchanged",
                         [](Profiles& p) { p.block = Bytes("x") + Node(kHandle, 1, "Desk").substr(1); }),
                    Make("FirstOfTwoMatches", true, "Near",
                         [](Profiles& p) { p.block = Node(kHandle, 1, "Near") + Node(kHandle, 1, "Far"); }),
                    Make("OtherHandleOnly", false, "unchanged",
                         [](Profiles& p) { p.block = Node(Bytes("\x35\x12", 2), 1, "Desk"); }),
                    Make("OnlyInLaterBlock", false, "unchanged",
                         [](Profiles& p) {
                             // The record itself is valid, so the row fails if the lookup goes on
                             // to blocks after BLOCK1.
                             p.blockKey = "BLOCK2";
                             p.block = Node(kHandle, 1, "Desk");
                         }),
                    Make("EmptyBlock", false, "unchanged", [](Profiles& p) { p.block = Bytes(); }),
                    Make("NameRunsPastTheEnd", false, "unchanged",
                         [](Profiles& p) {
                             Bytes b = Node(kHandle, 1, "Cut");
                             // Drops just the closing zero: the block ends right after "Cut", 36
                             // of 37 bytes, and an unterminated name must not be taken.
                             p.block = b.substr(0, b.size() - 1);
                         }),
                    Make("FixedFieldsPastTheEnd", false, "unchanged",
                         [](Profiles& p) { p.block = Node(kHandle, 1, "X").substr(0, 20); }),
                    Make("NameLongerThanTheTitleField", false, "unchanged",
                         [](Profiles& p) { p.block = Node(kHandle, 1, std::string(128, 'n')); }),
                    Make("RecordInsideARejectedCandidate", true, "Inner",
                         [](Profiles& p) {
                             // A rejected candidate whose unread bytes hold a real record: the scan
                             // moves on byte by byte and still finds it.
                             Bytes outer = Node(kHandle, 3, "");
                             Bytes inner = Node(kHandle, 1, "Inner");
                             // The outer record is cut one byte into its 24 filler bytes, so the
                             // inner one starts at offset 10, where a scan that skipped whole
                             // records would step over it.
                             p.block = outer.substr(0, 10) + inner;
                         })),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

#include "AppHarness.h"
#include "wp/FirstStart.h"

namespace pm::test {
namespace {

// The name of the active handle table stored without its terminating zero
// is still the name to use: the program finds its desktop there and shows
// no warning, though the default table does not exist.
TEST(DesktopLookupRun, HandlesAppNameWithoutItsZeroIsUsedAsRead) {
    AppEnv env;
    env.SkipFirstStart();
    pm::wp::SetUpWorkplace();
    const std::string name = pm::wp::kHandlesApp;
    // The size leaves out the terminating zero that PrfWriteProfileString would have stored.
    // Written after SetUpWorkplace so that this value is the one in place when the program starts.
    ASSERT_TRUE(PrfWriteProfileData(HINI_SYSTEMPROFILE, pm::wp::kActiveHandlesApp, pm::wp::kHandlesAppNameKey,
                                    name.data(), (ULONG)name.size()));
    ULONG cb = 0;
    // Checks the premise: with no block in the default table, the title expected below cannot have
    // come from there.
    ASSERT_FALSE(PrfQueryProfileSize(HINI_SYSTEMPROFILE, pm::wp::kDefaultHandlesApp, "BLOCK1", &cb));
    std::string title;
    AppScript script;
    // The title is copied while the program runs, since MainState reaches it through the client
    // window, which is gone once Run returns.
    script.Do([&] { title = MainState()->szDesktopTitle; }).Do(AppScript::QuitNow);
    env.Run(script);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(title, std::string(pm::dos::DesktopTitle()));
}

}  // namespace
}  // namespace pm::test
