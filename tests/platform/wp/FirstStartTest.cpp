// The first start of the shell in a prefix: the desktop's entries in the
// user and system profiles, read back here by the byte rules a program that
// looks for the desktop's title uses, and left alone when they exist.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

#include "WpTestSupport.h"
#include "dos/SystemNames.h"
#include "wp/Desktop.h"
#include "wp/FirstStart.h"
#include "wp/ObjectHandles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Node {
    USHORT handle, parent;
    std::string name;
};

uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Every NODE record of a block: a zero byte, the tag, flag byte 1 at +4, the
// handle at +6, the parent at +8 and the zero-terminated name at +32.
std::vector<Node> Nodes(const Bytes& block) {
    std::vector<Node> nodes;
    for (size_t p = 1; p + 33 <= block.size(); ++p) {
        if (block[p - 1] != 0 || std::memcmp(&block[p], "NODE", 4) != 0 || block[p + 4] != 1) continue;
        const void* end = std::memchr(&block[p + 32], 0, block.size() - (p + 32));
        if (!end) continue;
        nodes.push_back(
            {Get16(block, p + 6), Get16(block, p + 8), std::string(reinterpret_cast<const char*>(&block[p + 32]))});
    }
    return nodes;
}

std::optional<Bytes> Value(HINI hini, const char* app, const char* key) {
    ULONG cb = 0;
    if (!PrfQueryProfileSize(hini, app, key, &cb)) return std::nullopt;
    Bytes value(cb);
    if (!PrfQueryProfileData(hini, app, key, value.data(), &cb)) return std::nullopt;
    return value;
}

TEST(FirstStart, WritesTheDesktopsEntriesForEveryBootDrive) {
    for (const char drive : {'C', 'D'}) {
        const std::string settings = std::string("boot_drive = ") + drive + "\n";
        pm::test::Session session(drive == 'C' ? "" : settings);
        ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);

        const auto location = Value(HINI_USERPROFILE, "PM_Workplace:Location", "<WP_DESKTOP>");
        ASSERT_TRUE(location) << drive;
        ASSERT_EQ(location->size(), 4u) << drive;
        EXPECT_EQ(Get16(*location, 2), 0x0003) << "a folder's object handle";
        const auto active = Value(HINI_SYSTEMPROFILE, "PM_Workplace:ActiveHandles", "HandlesAppName");
        ASSERT_TRUE(active) << drive;
        ASSERT_EQ(active->back(), 0) << "the application name ends in a zero";
        const std::string app(reinterpret_cast<const char*>(active->data()));
        const auto block = Value(HINI_SYSTEMPROFILE, app.c_str(), "BLOCK1");
        ASSERT_TRUE(block) << app;
        const std::string driveName = std::string(1, drive) + ":\\";
        ASSERT_GT(block->size(), 24u);
        EXPECT_EQ(std::memcmp(block->data() + 4, "DRIV", 4), 0) << "the drive comes first, after four bytes";
        EXPECT_STREQ(reinterpret_cast<const char*>(block->data() + 24), driveName.c_str());

        std::map<std::string, Node> byName;
        for (const Node& n : Nodes(*block)) byName[n.name] = n;
        const std::string root(1, drive);
        ASSERT_EQ(byName.size(), 4u);
        ASSERT_TRUE(byName.count(root + ":") && byName.count("OS2") && byName.count("BITMAP") &&
                    byName.count(std::string(pm::dos::DesktopTitle())));
        EXPECT_EQ(byName[root + ":"].parent, 0);
        EXPECT_EQ(byName["OS2"].parent, byName[root + ":"].handle);
        EXPECT_EQ(byName["BITMAP"].parent, byName["OS2"].handle);
        EXPECT_EQ(byName[std::string(pm::dos::DesktopTitle())].parent, byName[root + ":"].handle);

        // The location's first two bytes find the desktop's node.
        std::string found;
        for (const Node& n : Nodes(*block))
            if (found.empty() && n.handle == Get16(*location, 0)) found = n.name;
        EXPECT_EQ(found, std::string(pm::dos::DesktopTitle()));
        // The desktop object is the one the entries name.
        const pm::wp::DesktopObject object = pm::wp::QueryDesktopObject();
        EXPECT_EQ(object.title, found);
        EXPECT_EQ(object.handle, HOBJECT(Get16(*location, 0) | Get16(*location, 2) << 16));
        EXPECT_TRUE(fs::is_directory(session.Prefix().Drive(drive) / std::string(pm::dos::DesktopTitle())));
    }
}

TEST(FirstStart, ExistingEntriesAreNeverOverwritten) {
    const pm::wp::HandleDrive drive{"C:\\", 1, {{0x0101, 0, "C:"}, {0x0777, 0x0101, "Bureau"}}};
    const Bytes block = pm::wp::BuildHandleBlock(std::span(&drive, 1));
    const Bytes location = {0x77, 0x07, 0x03, 0x00};
    struct Case {
        const char* what;
        bool location, active, table;
        const char* title;  // of the desktop object afterwards
    } cases[] = {
        {"all present", true, true, true, "Bureau"},
        {"table under the default name", true, false, true, "Bureau"},
        {"location only", true, false, false, pm::dos::DesktopTitle()},
        {"table only", false, true, true, pm::dos::DesktopTitle()},
    };
    for (const Case& c : cases) {
        const char* app = c.active ? "PM_Workplace:HandlesQ" : "PM_Workplace:Handles";
        pm::test::Session session("", [&] {
            if (c.location) {
                ASSERT_TRUE(
                    PrfWriteProfileData(HINI_USERPROFILE, "PM_Workplace:Location", "<WP_DESKTOP>", location.data(), 4));
            }
            if (c.active) {
                ASSERT_TRUE(
                    PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_Workplace:ActiveHandles", "HandlesAppName", app));
            }
            if (c.table) {
                ASSERT_TRUE(PrfWriteProfileData(HINI_SYSTEMPROFILE, app, "BLOCK1", block.data(), ULONG(block.size())));
            }
        });
        ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);

        EXPECT_EQ(Value(HINI_USERPROFILE, "PM_Workplace:Location", "<WP_DESKTOP>"),
                  c.location ? std::optional(location) : std::nullopt)
            << c.what;
        EXPECT_EQ(Value(HINI_SYSTEMPROFILE, app, "BLOCK1"), c.table ? std::optional(block) : std::nullopt) << c.what;
        EXPECT_EQ(Value(HINI_SYSTEMPROFILE, "PM_Workplace:Handles0", "BLOCK1"), std::nullopt) << c.what;
        EXPECT_EQ(Value(HINI_SYSTEMPROFILE, "PM_Workplace:ActiveHandles", "HandlesAppName").has_value(), c.active)
            << c.what;
        EXPECT_EQ(pm::wp::QueryDesktopObject().title, c.title) << c.what;
    }
}

// A walk of a damaged table never reads past its end (the block is copied
// to a buffer of exactly its length) and finds a node only when its whole
// record is there.
TEST(HandleTable, CutOrDamagedBlocksFindNothingBeyondWhatIsWhole) {
    const pm::wp::HandleDrive drive{"C:\\", 7, {{0x0011, 0, "C:"}, {0x0022, 0x0011, "OS2"}, {0x0033, 0x0011, "Desk"}}};
    const Bytes block = pm::wp::BuildHandleBlock(std::span(&drive, 1));
    ASSERT_EQ(pm::wp::FindNodeName(block, 0x0033), "Desk");
    EXPECT_EQ(pm::wp::FindNodeName(block, 0x0044), std::nullopt);
    const size_t wholeUpTo = block.size();  // the desk's record ends the block
    for (size_t cut = 0; cut < block.size(); ++cut) {
        const Bytes part(block.begin(), block.begin() + cut);
        EXPECT_EQ(pm::wp::FindNodeName(part, 0x0033), std::nullopt) << "cut at " << cut << " of " << wholeUpTo;
    }
    Bytes badTag = block;
    badTag[4] = 'X';
    EXPECT_EQ(pm::wp::FindNodeName(badTag, 0x0033), std::nullopt);
    Bytes longName = block;
    longName[longName.size() - 5 - 2] = 0xFF;  // the desk's name length, now past the end
    EXPECT_EQ(pm::wp::FindNodeName(longName, 0x0033), std::nullopt);
}

}  // namespace
