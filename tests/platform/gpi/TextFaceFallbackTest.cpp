// Without a usable file of the bold face the system font draws its text in
// the cell's own face: one line on stderr says which file and why, and the
// program goes on with the metrics dialogs are laid out in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GpiTestSupport.h"
#include "gpi/Font.h"
#include "support/Watchdog.h"

namespace {

namespace fs = std::filesystem;

#define CHECK(cond)                                            \
    do {                                                       \
        if (!(cond)) {                                         \
            std::fprintf(stderr, "check failed: %s\n", #cond); \
            std::exit(1);                                      \
        }                                                      \
    } while (0)

// Runs in a process of its own (the font is loaded once per process), which
// made the folder of path for itself and removes it.
void DrawWithTheTextFaceAt(const std::string& path) {
    pm::test::Watchdog watchdog(20, "the font waited on its file");
    pm::gpi::SetTextFaceForTesting(path);
    for (int i = 0; i < 2; ++i) {  // a second space says nothing more
        pm::test::SmallScreen s(80, 20);
        RECTL all{0, 0, 80, 20};
        WinFillRect(s.hps, &all, CLR_WHITE);
        FONTMETRICS fm;
        CHECK(GpiQueryFontMetrics(s.hps, sizeof fm, &fm));
        CHECK(std::strncmp(fm.szFacename, "DejaVu Sans", 11) == 0);
        CHECK(fm.lMaxBaselineExt == 16);
        CHECK(fm.lAveCharWidth == 6);
        GpiSetColor(s.hps, CLR_BLACK);
        POINTL at{2, 5};
        GpiCharStringAt(s.hps, &at, 9, "Abbrechen");
        CHECK(s.CountNot(pm::test::Rgb(0xFFFFFF)) > 40);
    }
    fs::remove_all(fs::path(path).parent_path());
    std::fflush(stderr);
    std::exit(0);
}

class TextFaceFallback : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    const fs::path dir_ = fs::temp_directory_path() / ("tamrind-face-" + std::to_string(::getpid()));
    void TearDown() override { fs::remove_all(dir_); }
};

TEST_F(TextFaceFallback, OneLineSaysWhyAndTheCellsFaceDrawsTheText) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "notes.pcf.gz") << "not a font\n";
    ASSERT_EQ(::mkfifo((dir_ / "fifo.pcf.gz").c_str(), 0600), 0);
    // The bold face's own compressed file cut short, and an outline font
    // where the bitmap face belongs.
    {
        std::ifstream in("/usr/share/fonts/X11/75dpi/helvB12.pcf.gz", std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(whole.size(), 1000u);
        std::ofstream(dir_ / "cut.pcf.gz", std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir_ / "outline.pcf.gz");
    struct Case {
        const char* file;
        const char* said;  // after the path
    } const cases[] = {
        {"missing.pcf.gz", " is missing \\(xfonts-75dpi\\)"},
        {"notes.pcf.gz", " cannot be read as a font"},
        {"fifo.pcf.gz", " is a FIFO"},
        {"cut.pcf.gz", " cannot be read as a font"},
        {"outline.pcf.gz", " is not a bitmap font of one size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir_ / c.file).string();
        // The folder is the process's own, so only the file's name is matched.
        EXPECT_EXIT(DrawWithTheTextFaceAt(path), ::testing::ExitedWithCode(0),
                    std::string("^pm: system font: /[^\n]*/") + c.file + c.said +
                        "; text is drawn in DejaVu Sans[A-Za-z ]*\n$");
    }
}

}  // namespace
