// WinCreateObject on the desktop: BACKGROUND= reads the picture anew, shows
// it scaled to the screen once the loop has painted, and a request that
// cannot be carried out fails and keeps the old picture.
#include <gtest/gtest.h>

#include <fstream>
#include <span>

#include "WpTestSupport.h"
#include "dos/SystemNames.h"
#include "display/Display.h"
#include "gpi/Bitmap.h"
#include "gpi/BitmapDecode.h"
#include "wp/Background.h"
#include "wp/Desktop.h"
#include "wp/FirstStart.h"

namespace {

namespace fs = std::filesystem;
using pm::test::WriteFile;

// Colours are 0xRRGGBB with no alpha byte, to match what Pel returns. None of them is 0, so a step
// can use 0 for the desktop colour.
constexpr uint32_t kRed = 0xC02020, kGreen = 0x20A040, kBlue = 0x2040C0, kWhite = 0xFFFFFF;
constexpr char kTarget[] = "C:\\OS2\\BITMAP\\TARGET.BMP";
constexpr char kSetupTarget[] = "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\TARGET.BMP";

class DesktopBackground : public ::testing::Test {
protected:
    // The first Pump lets the empty desktop paint before its colour is sampled; sampled later,
    // colour_ could hold a pel of a picture and the checks for a cleared desktop would mean
    // nothing.
    void SetUp() override {
        ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);
        session_.Pump();
        colour_ = Bottom();
    }
    fs::path Host(const std::string& name) const { return session_.Prefix().Drive('C') / "OS2" / "BITMAP" / name; }
    // Pels a little inside the bottom and the top of the screen.
    static uint32_t Bottom() { return Pel(pm::display::ScreenHeight() / 8); }
    // Rows count from the bottom: on a screen 480 high, Bottom reads row 60 and Top row 420, each
    // well inside its own half of a two-band picture.
    static uint32_t Top() { return Pel(pm::display::ScreenHeight() * 7 / 8); }
    // Reads the middle column and masks off the alpha byte, so that the result compares directly
    // with the colour constants.
    static uint32_t Pel(int y) {
        const pm::gpi::Surface& screen = pm::display::Screen();
        return screen.At(screen.width / 2, y) & 0xFFFFFF;
    }

    pm::test::Session session_;
    uint32_t colour_ = 0;  // the desktop colour, before any picture
};

// The steps share one desktop and run in order: what a refused request must leave in place is the
// result of the last step that succeeded, so moving a step changes what the later ones expect.
TEST_F(DesktopBackground, RequestsApplyOrFailAndKeepTheOldPicture) {
    const std::string notPicture = "just some text, not a bitmap";
    // White is in no step's expected colours, so if any part of this cut bitmap were shown, the
    // pel checks would fail.
    const std::string damaged = pm::test::Text(pm::test::TwoBandBitmap(kWhite, kWhite)).substr(0, 90);
    struct Step {
        const char* what;
        const char* setup;
        ULONG fl;
        const std::string* content;  // written to TARGET.BMP first; null leaves the file
        uint32_t bottom, top;        // after painting; 0 stands for the desktop colour
        bool ok;
        const char* background;  // the object's background afterwards
    };
    // The first colour is the bottom band and the second the top one, as the first step expects
    // red at Bottom and green at Top.
    const std::string redGreen = pm::test::Text(pm::test::TwoBandBitmap(kRed, kGreen));
    const std::string blue = pm::test::Text(pm::test::TwoBandBitmap(kBlue, kBlue));
    // Kept in a named string because the step holds only its c_str() pointer, which must stay
    // valid through the loop.
    const std::string missing = "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\NONE.BMP";
    const Step steps[] = {
        {"first picture, bottom row first", kSetupTarget, CO_UPDATEIFEXISTS, &redGreen, kRed, kGreen, true, kTarget},
        {"same path, new content", kSetupTarget, CO_UPDATEIFEXISTS, &blue, kBlue, kBlue, true, kTarget},
        {"not a picture", kSetupTarget, CO_UPDATEIFEXISTS, &notPicture, kBlue, kBlue, false, kTarget},
        {"damaged picture", kSetupTarget, CO_UPDATEIFEXISTS, &damaged, kBlue, kBlue, false, kTarget},
        {"missing file", missing.c_str(), CO_UPDATEIFEXISTS, nullptr, kBlue, kBlue, false, kTarget},
        {"no such object", "OBJECTID=<WP_OTHER>;BACKGROUND=C:\\OS2\\BITMAP\\TARGET.BMP", CO_UPDATEIFEXISTS, &redGreen,
         kBlue, kBlue, false, kTarget},
        {"exists already", kSetupTarget, CO_FAILIFEXISTS, &redGreen, kBlue, kBlue, false, kTarget},
        {"mode and scale after the path", "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\TARGET.BMP,S,1",
         CO_UPDATEIFEXISTS, &redGreen, kRed, kGreen, true, kTarget},
        {"replaced without a picture", "OBJECTID=<WP_DESKTOP>", CO_REPLACEIFEXISTS, nullptr, 0, 0, true, ""},
    };
    // Taken before the loop: a request that succeeds, even the one with CO_REPLACEIFEXISTS, must
    // return this same handle and not a new object's.
    const HOBJECT hDesktop = pm::wp::QueryDesktopObject().handle;
    for (const Step& s : steps) {
        // The file is overwritten even where the request must fail, so the blue expected
        // afterwards can come only from the picture already held, not from the file.
        if (s.content) WriteFile(Host("TARGET.BMP"), *s.content);
        HOBJECT h = WinCreateObject("WPDesktop", "Some Title", s.setup, "C:\\", s.fl);
        EXPECT_EQ(h, s.ok ? hDesktop : NULLHANDLE) << s.what;
        // The screen is sampled only after the queue has run, since the picture is loaded and
        // painted through messages.
        session_.Pump();
        EXPECT_EQ(Bottom(), s.bottom ? s.bottom : colour_) << s.what;
        EXPECT_EQ(Top(), s.top ? s.top : colour_) << s.what;
        EXPECT_EQ(pm::wp::QueryDesktopObject().background, s.background) << s.what;
    }
    // An update finds the desktop by its object id and keeps its title.
    EXPECT_EQ(pm::wp::QueryDesktopObject().title, std::string(pm::dos::DesktopTitle()));
}

TEST_F(DesktopBackground, OneCopyAtScreenSizeIsKeptAndAnEmptyPathClearsIt) {
    WriteFile(Host("TARGET.BMP"), pm::test::Text(pm::test::TwoBandBitmap(kRed, kGreen)));
    ASSERT_NE(WinCreateObject("WPDesktop", nullptr, kSetupTarget, nullptr, CO_UPDATEIFEXISTS), NULLHANDLE);
    // A whole plain bitmap is read on the desktop's own time: its turn in the queue.
    session_.Pump();
    // This pointer is used only until the next request, which drops the picture it points to.
    const pm::gpi::Surface* picture = pm::wp::BackgroundPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, pm::display::ScreenWidth());
    EXPECT_EQ(picture->height, pm::display::ScreenHeight());

    ASSERT_NE(WinCreateObject("WPDesktop", nullptr, "OBJECTID=<WP_DESKTOP>;BACKGROUND=", nullptr, CO_UPDATEIFEXISTS),
              NULLHANDLE);
    session_.Pump();
    EXPECT_EQ(pm::wp::BackgroundPicture(), nullptr);
    EXPECT_EQ(Bottom(), colour_);
    EXPECT_EQ(pm::wp::QueryDesktopObject().background, "");
}

// Real OS/2 bitmaps as the background: the screen shows the decoded picture
// stretched to it.
TEST_F(DesktopBackground, RealBitmapsFillTheScreen) {
    const fs::path dir = fs::path(TAMRIND_FIXTURES) / "os2";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "the OS/2 fixtures are not at " << dir;
    for (const char* name : {"xfolder24-v2.bmp", "padlock-rle8.bmp", "attrib4-v1.bmp"}) {
        std::ifstream in(dir / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(bytes.empty()) << name;
        // Each fixture overwrites the same path, so from the second one on the test also needs the
        // picture to be read anew under an unchanged name.
        WriteFile(Host("TARGET.BMP"), bytes);
        ASSERT_NE(WinCreateObject("WPDesktop", nullptr, kSetupTarget, nullptr, CO_UPDATEIFEXISTS), NULLHANDLE) << name;
        session_.Pump();

        pm::gpi::Surface decoded;
        std::string error;
        // The expected picture comes from the project's own decoder and Resample, so this checks
        // the way from file to screen, not whether the decoder reads the format correctly.
        ASSERT_TRUE(pm::gpi::DecodePicture(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                           &decoded, &error))
            << name << ": " << error;
        const int cx = pm::display::ScreenWidth(), cy = pm::display::ScreenHeight();
        const pm::gpi::Surface expected =
            pm::gpi::Resample(decoded, RECTL{0, 0, decoded.width, decoded.height}, cx, cy);
        const pm::gpi::Surface& screen = pm::display::Screen();
        // Compares single pels near two opposite corners and inside: at 640 by 480 they are (1,1),
        // (213,240), (638,478) and (320,96). The alpha byte is set in the expected value because
        // the screen's pels are opaque and At returns all four bytes.
        for (const POINTL pt : {POINTL{1, 1}, POINTL{cx / 3, cy / 2}, POINTL{cx - 2, cy - 2}, POINTL{cx / 2, cy / 5}})
            EXPECT_EQ(screen.At(pt.x, pt.y), expected.At(pt.x, pt.y) | 0xFF000000u)
                << name << " at " << pt.x << "," << pt.y;
    }
}

}  // namespace
