// The help library file and its readable source: round trips, damaged files
// refused, source errors reported with their line, and the program's own
// library covering every panel its help tables name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "help/HelpLibrary.h"
#include "help/HelpSource.h"
#include "pmhelp.h"

using namespace pm::help;

namespace {

// The later tests lean on details of this text. Panel 10 links forward to panel 20, so a link can
// only be checked once the whole source is read. Panel 20 has no name and no links, and the damage
// test works out its byte offsets from the title and the first panel.
constexpr char kSmallSource[] =
    "# a small library\n"
    ".library Test Help\n"
    ".panel 10 first\n"
    ".title First panel\n"
    "One line\n"
    "joined.\n"
    "\n"
    "Second paragraph.\n"
    ".link 20\n"
    ".panel 20\n"
    ".title Second panel\n"
    "Text.\n";

// EXPECT is used because the ASSERT macros need a function returning void. After a failed parse
// the caller still gets a library, and its own checks then fail too.
Library SmallLibrary() {
    Library lib;
    std::string error;
    EXPECT_TRUE(ParseHelpSource(kSmallSource, &lib, &error)) << error;
    return lib;
}

}  // namespace

TEST(HelpSource, ParsesPanelsParagraphsAndLinks) {
    Library lib = SmallLibrary();
    EXPECT_EQ(lib.title, "Test Help");
    ASSERT_EQ(lib.panels.size(), 2u);
    // The source spells the name "first", so this also shows that names are found whatever their
    // case.
    const Panel* first = lib.FindByName("FIRST");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 10);
    EXPECT_EQ(first->title, "First panel");
    // A single line break in the source becomes a space, while a blank line becomes one newline,
    // which parts the paragraphs.
    EXPECT_EQ(first->text, "One line joined.\nSecond paragraph.");
    EXPECT_EQ(first->links, std::vector<USHORT>{20});
    EXPECT_EQ(lib.FindById(20)->name, "");
    // Panel 20 is stored with an empty name. Searching for the empty name must not return it, or
    // every unnamed panel would answer to it.
    EXPECT_EQ(lib.FindByName(""), nullptr);
}

TEST(HelpSource, ErrorsNameTheLine) {
    struct Case {
        const char* source;
        const char* expected;  // part of the message
    } cases[] = {
        {"text first\n", "line 1: text outside a panel"},
        {".panel 0\n.title x\n", "line 1:"},
        {".panel 70000\n.title x\n", "line 1:"},
        {".panel 5\n.title x\n.bogus\n", "line 3: unknown directive .bogus"},
        {".panel 5\ntext\n.panel 6\n.title y\n", "line 1: panel 5 has no .title"},
        {".panel 5\n.title x\n.link 9\n", "line 3: panel 5 links to missing panel 9"},
        {".panel 5\n.title x\n.link 6\n.panel 6\n.title y\n\n.link 7\n", "line 7: panel 6 links to missing panel 7"},
        {".panel 5\n.title x\n.panel 5\n.title y\n", "line 3: panel 5 is defined twice"},
        {".panel 5 a\n.title x\n.panel 6 A\n.title y\n", "line 3: panel name 'A' is used twice"},
        {".panel 5\n.title x\n.panel 6\n.title y\n.bogus\n", "line 5: unknown directive .bogus"},
        {".panel 5 two words\n.title x\n", "line 1: a panel name is one word"},
        {"# nothing\n", "no panel"},
    };
    for (const Case& c : cases) {
        Library lib;
        // A marker to show that a failed parse leaves the caller's library as it was, rather than
        // half filled.
        lib.title = "untouched";
        std::string error;
        EXPECT_FALSE(ParseHelpSource(c.source, &lib, &error)) << c.source;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.source << " gave: " << error;
        EXPECT_EQ(lib.title, "untouched");
    }
}

TEST(HelpLibraryFile, RoundTrip) {
    Library lib = SmallLibrary();
    std::vector<uint8_t> image = SerializeLibrary(lib);
    Library back;
    std::string error;
    ASSERT_TRUE(ParseLibrary(image, &back, &error)) << error;
    EXPECT_EQ(back.title, lib.title);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(back.panels.size(), lib.panels.size());
    for (size_t i = 0; i < lib.panels.size(); ++i) {
        EXPECT_EQ(back.panels[i].id, lib.panels[i].id);
        EXPECT_EQ(back.panels[i].name, lib.panels[i].name);
        EXPECT_EQ(back.panels[i].title, lib.panels[i].title);
        EXPECT_EQ(back.panels[i].text, lib.panels[i].text);
        EXPECT_EQ(back.panels[i].links, lib.panels[i].links);
    }
}

TEST(HelpLibraryFile, EveryTruncationIsRefused) {
    std::vector<uint8_t> image = SerializeLibrary(SmallLibrary());
    for (size_t n = 0; n < image.size(); ++n) {
        // A copy of exactly n bytes, so a read past its end shows under ASan.
        std::vector<uint8_t> cut(image.begin(), image.begin() + n);
        Library lib;
        // The null error pointer is part of the test: a caller that wants no message may leave it
        // out.
        EXPECT_FALSE(ParseLibrary(cut, &lib, nullptr)) << "length " << n;
    }
}

TEST(HelpLibraryFile, DamageIsRefused) {
    const std::vector<uint8_t> good = SerializeLibrary(SmallLibrary());
    // Numbers in the file are stored low byte first: 1000, or 0x3E8, is written as E8 03 00 00.
    auto set32 = [](std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
    };
    // The checksum sits at offset 16 and covers what follows the header. Working it out again
    // after a change lets the damage get past the checksum test and reach the check that the case
    // is about.
    auto fixCrc = [&](std::vector<uint8_t>& v) {
        set32(v, 16, Crc32(std::span<const uint8_t>(v).subspan(kHeaderSize)));
    };
    // Offset of the first panel record: header, then the title record.
    const Library small = SmallLibrary();
    // The title record is 8 bytes of record head and the 9 letters of "Test Help", so the first
    // panel record starts 17 bytes after the header.
    const size_t panel = kHeaderSize + 8 + small.title.size();
    const Panel& p0 = small.panels[0];
    // Past the record head of 8 and the fixed fields of 12 come name, title and text, here 5, 11
    // and 34 bytes, which puts the first link 70 bytes into the record.
    const size_t firstLink = panel + 8 + 12 + p0.name.size() + p0.title.size() + p0.text.size();
    // Magic, version and record count lie in the header, outside the checksum, so those cases need
    // no fixCrc. The changed text byte leaves the checksum stale on purpose. The other cases
    // repair it, otherwise they would all end in the checksum message.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* expected;
    } cases[] = {
        {"magic", [](auto& v) { v[0] = 'X'; }, "magic"},
        {"version", [](auto& v) { v[4] = 9; }, "version"},
        {"a byte of text", [](auto& v) { v[v.size() - 3] ^= 0x20; }, "checksum"},
        {"extra byte",
         [&](auto& v) {
             // The total length at offset 8 is raised as well, so the only thing left to complain
             // about is the byte that belongs to no record.
             v.push_back(0);
             set32(v, 8, uint32_t(v.size()));
             fixCrc(v);
         },
         "after the last"},
        {"record count", [&](auto& v) { set32(v, 12, 9); }, "past the end"},
        {"record length",
         [&](auto& v) {
             // A length this close to the top of 32 bits would wrap if added to an offset in
             // 32-bit arithmetic and could then seem to fit, so it tests the bounds check harder
             // than a merely large one.
             set32(v, panel + 4, 0xFFFFFF00u);
             fixCrc(v);
         },
         "past the end"},
        {"text length",
         [&](auto& v) {
             // The text length, 34 before, no longer adds up with the record length, which stays
             // as it was.
             set32(v, panel + 8 + 8, 1000);
             fixCrc(v);
         },
         "do not match"},
        {"link target",
         [&](auto& v) {
             // Turns the link to panel 20 into one to panel 99, which the library does not hold.
             v[firstLink] = 99;
             fixCrc(v);
         },
         "missing panel"},
        {"record type",
         [&](auto& v) {
             v[panel] = 7;
             fixCrc(v);
         },
         "unknown type"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        Library lib;
        std::string error;
        EXPECT_FALSE(ParseLibrary(bad, &lib, &error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << " gave: " << error;
        // A refused file must not leave the panels read before the fault in the caller's library.
        EXPECT_TRUE(lib.panels.empty()) << c.what;
    }
}

TEST(HelpLibraryFile, WriteIsAtomicAndLoadReportsHelpErrors) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("hlp-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "TEST.HLP";
    std::string error;
    ASSERT_TRUE(WriteLibraryFile(file, SmallLibrary(), &error)) << error;
    // A temporary file used for the write would show up here if it were not renamed or removed.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "TEST.HLP") << "left behind: " << entry.path();
    Library lib;
    EXPECT_EQ(LoadLibraryFile(file, &lib, &error), 0u) << error;
    EXPECT_EQ(lib.panels.size(), 2u);

    EXPECT_EQ(LoadLibraryFile(dir / "NONE.HLP", &lib, &error), ULONG(HMERR_OPEN_LIB_FILE));
    // The file still opens but is cut short, which has to give the read error and not the open
    // error of the missing file above.
    fs::resize_file(file, 30);
    EXPECT_EQ(LoadLibraryFile(file, &lib, &error), ULONG(HMERR_READ_LIB_FILE));
    EXPECT_NE(error.find("TEST.HLP"), std::string::npos) << error;

    Library invalid = SmallLibrary();
    // No panel 77 exists. The writer has to refuse such a library before any file appears under
    // the final name.
    invalid.panels[0].links.push_back(77);
    EXPECT_FALSE(WriteLibraryFile(dir / "BAD.HLP", invalid, &error));
    EXPECT_FALSE(fs::exists(dir / "BAD.HLP"));
    fs::remove_all(dir);
}

// Every panel the program's help tables name is in its help library.
TEST(TamrindHelpLibrary, HasEveryPanelTheHelpTablesName) {
    std::ifstream in(std::string(TAMRIND_SOURCE_DIR) + "/resources/tamrind.hlp.txt");
    ASSERT_TRUE(in) << "resources/tamrind.hlp.txt is missing";
    std::stringstream text;
    text << in.rdbuf();
    Library lib;
    std::string error;
    ASSERT_TRUE(ParseHelpSource(text.str(), &lib, &error)) << error;
    // clang-format off
    const std::pair<USHORT, USHORT> ranges[] = {
        {400, 402}, {406, 407}, {410, 415}, {417, 417}, {420, 420}, {423, 423}, {440, 447},
        {462, 463}, {480, 485}, {491, 494}, {501, 506}, {511, 515},
    };
    // clang-format on
    for (auto [first, last] : ranges)
        for (USHORT id = first; id <= last; ++id) {
            // Both ends of a range count: {400, 402} asks for 400, 401 and 402. The ASSERT stops
            // at the first missing panel, as the pointer is used on the next line.
            const Panel* p = lib.FindById(id);
            ASSERT_NE(p, nullptr) << "no help panel " << id;
            EXPECT_FALSE(p->text.empty()) << "panel " << id << " has no text";
        }
}
