// The desktop keeps its background in the user profile: an update stores
// it (leaving the other kept settings alone), a refused or unstorable one
// changes nothing, and a desktop that starts shows what the profile keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "WpTestSupport.h"
#include "display/Display.h"
#include "dos/AtomicFile.h"
#include "dos/PathMap.h"
#include "dos/Settings.h"
#include "wp/Background.h"
#include "wp/Desktop.h"
#include "wp/KeptPicture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr uint32_t kRed = 0xC02020, kGreen = 0x20A040, kBlue = 0x2040C0;
constexpr char kApp[] = "PM_Workplace:ObjectSettings";
constexpr char kDesktopId[] = "<WP_DESKTOP>";

// The kept settings of the desktop as stored, with the stored zero shown
// as "\0"; nothing when the key is missing.
std::optional<std::string> Kept() {
    ULONG cb = 0;
    if (!PrfQueryProfileSize(HINI_USERPROFILE, kApp, kDesktopId, &cb)) return std::nullopt;
    std::string value(cb, '\0');
    if (!PrfQueryProfileData(HINI_USERPROFILE, kApp, kDesktopId, value.data(), &cb)) return std::nullopt;
    return value;
}

void Keep(const std::string& setup) {
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, kApp, kDesktopId, setup.c_str()));
}

fs::path BitmapFolder() {
    std::filesystem::path host;
    EXPECT_EQ(pm::dos::MapToHost("C:\\OS2\\BITMAP", host), NO_ERROR);
    return host;
}

void WriteBitmap(const char* name, uint32_t bottom, uint32_t top) {
    fs::create_directories(BitmapFolder());
    pm::test::WriteFile(BitmapFolder() / name, pm::test::Text(pm::test::TwoBandBitmap(bottom, top)));
}

// Pels in the middle of the screen a little inside its bottom and its top.
uint32_t Pel(int eighths) {
    const pm::gpi::Surface& screen = pm::display::Screen();
    return screen.At(screen.width / 2, screen.height * eighths / 8) & 0xFFFFFF;
}

// The desktop colour, as a desktop without a picture paints it.
uint32_t DesktopColour() {
    pm::test::Session session;
    session.Pump();
    return Pel(1);
}

TEST(KeptBackground, ADesktopThatStartsShowsWhatTheProfileKeeps) {
    const uint32_t colour = DesktopColour();
    struct Case {
        const char* what;
        std::optional<std::string> kept;  // in the user profile before the desktop starts
        uint32_t bottom, top;             // 0: the desktop colour
        std::string background;           // the desktop object's background
    } cases[] = {
        {"a kept picture", "BACKGROUND=C:\\OS2\\BITMAP\\KEPT.BMP", kRed, kGreen, "C:\\OS2\\BITMAP\\KEPT.BMP"},
        {"among settings of others, with a mode", "ICONFONT=8.Helv;BACKGROUND=c:\\os2\\bitmap\\kept.bmp,T,1;NOMOVE=YES",
         kRed, kGreen, "c:\\os2\\bitmap\\kept.bmp"},
        {"a kept picture whose file is gone", "BACKGROUND=C:\\OS2\\BITMAP\\GONE.BMP", 0, 0,
         "C:\\OS2\\BITMAP\\GONE.BMP"},
        {"settings without a background", "NOMOVE=YES", 0, 0, ""},
        {"nothing kept", std::nullopt, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pm::test::Session session("", [&c] {
            WriteBitmap("KEPT.BMP", kRed, kGreen);
            if (c.kept) Keep(*c.kept);
        });
        session.Pump();
        EXPECT_EQ(Pel(1), c.bottom ? c.bottom : colour) << std::hex << Pel(1);
        EXPECT_EQ(Pel(7), c.top ? c.top : colour) << std::hex << Pel(7);
        EXPECT_EQ(pm::wp::QueryDesktopObject().background, c.background);
        // Starting reads the kept settings; it never writes them.
        EXPECT_EQ(Kept(), c.kept ? std::optional(*c.kept + '\0') : std::nullopt);
    }
}

TEST(KeptBackground, UpdatesAreKeptAndOtherSettingsLeftAlone) {
    pm::test::Session session;
    WriteBitmap("ONE.BMP", kRed, kGreen);
    WriteBitmap("TWO.BMP", kBlue, kBlue);
    Keep("ICONFONT=8.Helv;BACKGROUND=C:\\OLD.BMP;NOMOVE=YES");
    struct Step {
        const char* what;
        const char* setup;
        ULONG fl;
        bool ok;
        std::optional<std::string> kept;  // afterwards, with its zero
    } steps[] = {
        {"a new picture replaces the kept one", "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP",
         CO_UPDATEIFEXISTS, true, "ICONFONT=8.Helv;NOMOVE=YES;BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP\0"s},
        {"a refused picture keeps it", "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\NONE.BMP", CO_UPDATEIFEXISTS,
         false, "ICONFONT=8.Helv;NOMOVE=YES;BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP\0"s},
        {"the value is kept as given", "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\TWO.BMP,S,1",
         CO_UPDATEIFEXISTS, true, "ICONFONT=8.Helv;NOMOVE=YES;BACKGROUND=C:\\OS2\\BITMAP\\TWO.BMP,S,1\0"s},
        {"replaced without a picture", "OBJECTID=<WP_DESKTOP>", CO_REPLACEIFEXISTS, true,
         "ICONFONT=8.Helv;NOMOVE=YES\0"s},
        {"a picture again", "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP", CO_UPDATEIFEXISTS, true,
         "ICONFONT=8.Helv;NOMOVE=YES;BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP\0"s},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(WinCreateObject("WPDesktop", nullptr, s.setup, nullptr, s.fl) != NULLHANDLE, s.ok);
        session.Pump();
        EXPECT_EQ(Kept(), s.kept);
    }
    // Clearing the last kept setting drops the key.
    Keep("BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP");
    ASSERT_TRUE(WinCreateObject("WPDesktop", nullptr, "OBJECTID=<WP_DESKTOP>;BACKGROUND=", nullptr, CO_UPDATEIFEXISTS));
    EXPECT_EQ(Kept(), std::nullopt) << "a desktop that keeps nothing has no key";
}

// A background that cannot be kept is refused: the desktop goes on showing
// its picture and the profile keeps the old one.
TEST(KeptBackground, ABackgroundThatCannotBeKeptChangesNothing) {
    pm::test::Session session;
    WriteBitmap("ONE.BMP", kRed, kGreen);
    WriteBitmap("TWO.BMP", kBlue, kBlue);
    ASSERT_TRUE(WinCreateObject("WPDesktop", nullptr, "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP",
                                nullptr, CO_UPDATEIFEXISTS));
    session.Pump();
    for (const pm::dos::SaveStep step : {pm::dos::SaveStep::Open, pm::dos::SaveStep::Rename}) {
        pm::dos::SetSaveFaultForTesting(pm::dos::SaveFault{step, 0});
        const HOBJECT h =
            WinCreateObject("WPDesktop", nullptr, "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\TWO.BMP", nullptr,
                            CO_UPDATEIFEXISTS);
        pm::dos::SetSaveFaultForTesting(std::nullopt);
        EXPECT_EQ(h, NULLHANDLE);
        session.Pump();
        EXPECT_EQ(Pel(1), kRed) << std::hex << Pel(1);
        EXPECT_EQ(pm::wp::QueryDesktopObject().background, "C:\\OS2\\BITMAP\\ONE.BMP");
        EXPECT_EQ(Kept(), "BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP\0"s);
    }
}

// The desktop keeps the last picture it showed in the prefix's cache, so
// that a background file replaced by one it cannot show (or damaged, or
// gone) does not cost the user their picture at the next start.
TEST(KeptBackground, ABackgroundThatCannotBeShownAtTheNextStartShowsTheLastPictureShown) {
    const uint32_t colour = DesktopColour();
    std::string kept;
    {
        pm::test::Session session;
        WriteBitmap("ONE.BMP", kRed, kGreen);
        ASSERT_TRUE(WinCreateObject("WPDesktop", nullptr, "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP",
                                    nullptr, CO_UPDATEIFEXISTS));
        session.Pump();
        const fs::path file = session.Prefix().Root() / "cache" / "desktop-picture";
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        kept = pm::test::ReadFile(file);
    }
    struct Case {
        const char* what;
        const char* file;  // what ONE.BMP holds at the start, null for none
        size_t cbKept;     // how much of the kept picture's file is there
        bool shown;        // the kept picture is shown
    } cases[] = {
        {"a picture the desktop cannot decode", "GIF89a\x04\0\x04\0", kept.size(), true},
        {"a damaged bitmap", "BM\x7f\0\0\0\0\0\0\0", kept.size(), true},
        {"no file", nullptr, kept.size(), true},
        {"a kept picture cut short", "GIF89a", kept.size() - 1, false},
        {"a kept picture of its header only", "GIF89a", 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        {
            pm::test::Session session("", [&] {
                fs::create_directories(BitmapFolder());
                if (c.file) pm::test::WriteFile(BitmapFolder() / "ONE.BMP", c.file);
                Keep("BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP");
                fs::create_directories(pm::dos::PrefixDir() / "cache");
                pm::test::WriteFile(pm::dos::PrefixDir() / "cache" / "desktop-picture", kept.substr(0, c.cbKept));
            });
            session.Pump();
            EXPECT_EQ(Pel(1), c.shown ? kRed : colour) << std::hex << Pel(1);
            EXPECT_EQ(Pel(7), c.shown ? kGreen : colour) << std::hex << Pel(7);
            // What the profile keeps is left for when the file is back.
            EXPECT_EQ(pm::wp::QueryDesktopObject().background, "C:\\OS2\\BITMAP\\ONE.BMP");
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("pm: desktop background C:\\OS2\\BITMAP\\ONE.BMP cannot be shown: "), std::string::npos)
            << err;
        EXPECT_EQ(err.find("the last picture shown is shown instead") != std::string::npos, c.shown) << err;
    }
}

// A start that finds the very file the kept picture was decoded from, not
// changed since, shows the kept pels without decoding the file again (the
// kept pels are painted over here to tell them apart); a file written
// since is decoded anew.
TEST(KeptBackground, AStartFindingTheSameFileShowsTheKeptPels) {
    pm::test::Session session;
    WriteBitmap("ONE.BMP", kRed, kGreen);
    ASSERT_TRUE(WinCreateObject("WPDesktop", nullptr, "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\ONE.BMP",
                                nullptr, CO_UPDATEIFEXISTS));
    session.Pump();
    ASSERT_EQ(Pel(1), kRed);
    const fs::path file = session.Prefix().Root() / "cache" / "desktop-picture";
    std::string kept = pm::test::ReadFile(file);
    const pm::gpi::Surface& screen = pm::display::Screen();
    const size_t cbPels = size_t(screen.width) * size_t(screen.height) * 4;
    ASSERT_GT(kept.size(), cbPels);
    for (size_t at = kept.size() - cbPels; at < kept.size(); at += 4) {
        const uint32_t blue = 0xFF000000u | kBlue;
        std::memcpy(kept.data() + at, &blue, 4);  // little-endian, as the file keeps it
    }
    pm::test::WriteFile(file, kept);
    auto restart = [&] {
        WinDestroyWindow(pm::wp::DesktopWindow());
        ASSERT_NE(pm::wp::EnsureDesktopWindow(), NULLHANDLE);
        session.Pump();
    };
    restart();
    EXPECT_EQ(Pel(1), kBlue) << std::hex << Pel(1);
    EXPECT_EQ(Pel(7), kBlue) << std::hex << Pel(7);
    WriteBitmap("ONE.BMP", kRed, kGreen);  // the same picture, written again
    restart();
    EXPECT_EQ(Pel(1), kRed) << std::hex << Pel(1);
    EXPECT_EQ(Pel(7), kGreen) << std::hex << Pel(7);
}

// The kept file as its readers expect it, byte for byte: the header, the
// source and then the pels, bottom row first, each 0xAARRGGBB little-endian;
// and read back pel for pel. A save that fails at any step leaves the
// picture kept before whole.
TEST(KeptBackground, APictureIsKeptByteForByteAndASaveThatFailsKeepsTheOldOne) {
    pm::test::Session session;
    const fs::path file = session.Prefix().Root() / "cache" / "desktop-picture";
    pm::gpi::Surface picture(3, 2);
    const uint32_t pels[6] = {0xFF102030u, 0x80405060u, 0x00708090u, 0xFFA0B0C0u, 0x01D0E0F0u, 0xFE010203u};
    std::memcpy(picture.pixels.data(), pels, sizeof pels);
    const pm::wp::KeptSource source{"/home/u/Mes images/Été.bmp", pm::wp::FileStamp{1, 2, 3, 4, 5, true}};
    std::string why;
    ASSERT_TRUE(pm::wp::KeepPicture(picture, source, &why)) << why;

    const std::string kept = pm::test::ReadFile(file);
    std::string expected = "PMKEPT1\n"s + std::string("\3\0\0\0\2\0\0\0", 8);
    expected += char(source.file.size()) + std::string(3, '\0');
    for (int v = 1; v <= 5; ++v) expected += char(v) + std::string(7, '\0');
    expected += source.file;
    for (uint32_t p : pels)
        for (int i = 0; i < 4; ++i) expected += char(uint8_t(p >> (8 * i)));
    EXPECT_EQ(kept, expected);

    for (const std::optional<pm::gpi::Surface>& back :
         {pm::wp::KeptPicture(3, 2, &why), pm::wp::KeptPictureOf(source, 3, 2)}) {
        ASSERT_TRUE(back) << why;
        ASSERT_EQ(back->pixels.size(), 6u);
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(back->pixels[i], pels[i]) << i;
    }
    pm::test::WriteFile(file, kept.substr(0, kept.size() - 1));
    EXPECT_FALSE(pm::wp::KeptPicture(3, 2, &why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    pm::test::WriteFile(file, kept);

    // Another picture, without a source: 20 bytes of header, 24 of pels.
    pm::gpi::Surface other(3, 2, 0xFF00FF00u);
    struct Case {
        pm::dos::SaveStep step;
        size_t bytesBeforeFailure;
    };
    for (const Case& c :
         {Case{pm::dos::SaveStep::Open, 0}, Case{pm::dos::SaveStep::Write, 10}, Case{pm::dos::SaveStep::Write, 40},
          Case{pm::dos::SaveStep::Sync, 0}, Case{pm::dos::SaveStep::Rename, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.step) << " after " << c.bytesBeforeFailure << " bytes");
        pm::dos::SetSaveFaultForTesting(pm::dos::SaveFault{c.step, c.bytesBeforeFailure});
        why.clear();
        EXPECT_FALSE(pm::wp::KeepPicture(other, std::nullopt, &why));
        pm::dos::SetSaveFaultForTesting(std::nullopt);
        EXPECT_NE(why.find(file.string()), std::string::npos) << why;
        EXPECT_EQ(pm::test::ReadFile(file), kept);
    }
}

}  // namespace
