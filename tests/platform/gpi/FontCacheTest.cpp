// The system font's file is remembered in the prefix: asked of fontconfig
// once, then taken from the prefix until anything it depends on changes,
// and a damaged record is replaced, never trusted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "gpi/FontCache.h"
#include "platform/dos/TempPrefix.h"
#include "support/Watchdog.h"

namespace {

namespace fs = std::filesystem;

// The lookup is handed over as a plain function, so its count and the file it answers with are
// kept out here.
int g_cLookups = 0;
fs::path g_fontFile;

// The index differs by family, so an answer remembered for the wrong family shows up.
pm::gpi::FontFile CountedLookup(const std::string& family) {
    ++g_cLookups;
    return {g_fontFile.string(), family == "Second Family" ? 2 : 1};
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next step reads it.
void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(FontCache, TheLookupIsRememberedUntilWhatItDependsOnChanges) {
    // Opening a FIFO that has no writer blocks by default, so a cache that simply opened its
    // record would hang in the FIFO step.
    pm::test::Watchdog watchdog(20, "the font's record was waited on");
    pm::test::TempPrefix prefix;
    g_fontFile = prefix.Root() / "font.ttf";
    Write(g_fontFile, "outlines");
    const fs::path record = prefix.Root() / "cache" / "system-font";
    // The steps run in order on one prefix, each starting from the record the last one left.
    struct Step {
        const char* what;
        void (*change)(const fs::path& record);
        const char* family;
        // A running total: a step that repeats the number above it was answered from the record.
        int cLookups;  // after the call
        int index;
    } steps[] = {
        {"the first start asks", nullptr, "First Family", 1, 1},
        {"the next start remembers", nullptr, "First Family", 1, 1},
        {"another family asks again", nullptr, "Second Family", 2, 2},
        {"and is remembered in turn", nullptr, "Second Family", 2, 2},
        {"a font file written anew", [](const fs::path&) { Write(g_fontFile, "other outlines"); }, "Second Family", 3,
         2},
        {"a font file removed and put back", [](const fs::path&) { fs::remove(g_fontFile); }, "Second Family", 4, 2},
        {"a damaged record", [](const fs::path& r) { Write(r, "pm system font 1\nSecond Family\n"); }, "Second Family",
         5, 2},
        {"a record of another version", [](const fs::path& r) { Write(r, "pm system font 0\n"); }, "Second Family", 6,
         2},
        {"the replaced record is good", nullptr, "Second Family", 6, 2},
        {"a FIFO in the record's place",
         [](const fs::path& r) {
             // mkfifo fails if the name already exists.
             fs::remove(r);
             ASSERT_EQ(::mkfifo(r.c_str(), 0600), 0);
         },
         "Second Family", 7, 2},
        {"which is replaced by a good record", nullptr, "Second Family", 7, 2},
    };
    g_cLookups = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.change) s.change(record);
        // Puts the font file back after the step that removes it, with other contents.
        if (!fs::exists(g_fontFile)) Write(g_fontFile, "outlines again");
        const pm::gpi::FontFile found = pm::gpi::CachedFontFile(s.family, &CountedLookup);
        EXPECT_EQ(g_cLookups, s.cLookups);
        EXPECT_EQ(found.path, g_fontFile.string());
        EXPECT_EQ(found.index, s.index);
        // Holds after each step, so the FIFO too must have given way to an ordinary file.
        EXPECT_TRUE(fs::is_regular_file(record));
    }
}

}  // namespace
