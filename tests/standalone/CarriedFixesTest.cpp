// Faults mended in the shared sources hold in the stand-alone build too: a
// damaged stored block or profile file, and the random index at the ends of
// the draw's range. (The list tests, long names among them, and the random
// choice tests of the bitmap library run in this program as well.)
#include "StandaloneEnv.h"

namespace pm::test {
namespace {

// Every string field without its terminator (the typed desktop title too,
// which this build reads), a timeout the countdown cannot use: the strings
// are cut at their last byte, the timeout falls back, the rest is kept.
TEST(StoredBlock, DamagedFieldsAreMendedAndTheRestKept) {
    for (const ULONG cTimeout : {(ULONG)0, (ULONG)61, (ULONG)0xFFFFFFFF}) {
        SCOPED_TRACE(cTimeout);
        AppEnv env;
        env.SkipFirstStart();
        UserProfile damaged;
        std::memset(&damaged, 'x', sizeof damaged);
        damaged.fTimed = 0;
        damaged.cTimeoutMinutes = cTimeout;
        damaged.flOptions = 0xFFFFFF00u | OPT_ONLY_ON_LOCKUP;
        damaged.idDecompressor = ID_DECOMP_AUTO;
        damaged.usReserved = 0xBEEF;
        StoreBlock(damaged);
        AppState state{};
        ASSERT_TRUE(LoadUserProfile(&state));
        const std::string cut(CCHMAXPATH_TAMRIND - 1, 'x');
        for (PCSZ psz : {state.szFileSpec, state.szWorkplace, state.szTarget, state.szDesktopNameV1})
            EXPECT_EQ(std::string(psz), cut);
        EXPECT_EQ(state.cTimeoutMinutes, 15u);
        EXPECT_EQ(state.flOptions, 0xFFFFFF00u | OPT_ONLY_ON_LOCKUP);
        EXPECT_EQ(state.idDecompressor, ID_DECOMP_AUTO);
        EXPECT_EQ(state.usReserved, 0xBEEF);
        ASSERT_TRUE(SaveUserProfile(&state));
        PrfCloseProfile(state.hini);
        const UserProfile stored = ReadStoredBlock();
        EXPECT_EQ(std::memcmp(&stored, &state, CB_USERPROFILE), 0);
    }
}

// A profile file that is not one is refused: the defaults are used, the
// first-start default title among them, and the file is never written.
TEST(StoredBlock, DamagedProfileFileIsLeftAlone) {
    AppEnv env;
    env.SkipFirstStart();
    static const char kDamaged[] = "\xff\xff\xff\xff\x14\0\0\0 this is not a profile";
    const std::string damaged(kDamaged, sizeof kDamaged - 1);
    pm::test::WriteFile(env.Drive('C') / "OS2" / "TAMRIND.INI", damaged);
    AppScript script;
    script.Do([] {
        EXPECT_EQ(MainState()->hini, NULLHANDLE);
        EXPECT_STREQ(MainState()->szDesktopNameV1, "OS/2 2.0 Desktop");
        EXPECT_STREQ(MainState()->szFileSpec, "*.BMP");
    });
    // The block cannot be saved at the end: the box that reports it is
    // closed from its own loop, the program's last.
    script.Quit().Do([] {
        const auto boxes = pm::win::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        WinPostMsg(boxes[0].hwndBox, WM_COMMAND, MPFROMSHORT(MBID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    env.Run(script);
    const auto boxes = pm::win::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error: PrfWriteProfileData in main");
    EXPECT_EQ(pm::test::ReadFile(env.Drive('C') / "OS2" / "TAMRIND.INI"), damaged);
}

// A seed whose first draw is the given value.
ULONG SeedForDraw(ULONG ulDraw) {
    for (ULONG seed = 0;; ++seed) {
        SeedRandom(seed);
        if (DrawRandom() == ulDraw) return seed;
    }
}

// The lowest draw takes the first item and the highest the last, never one
// past it, whatever the list's length.
TEST(RandomIndex, EndsOfTheDrawTakeTheEndsOfTheList) {
    const ULONG seedLow = SeedForDraw(0), seedHigh = SeedForDraw(0x7FFF);
    for (const size_t cItems : {(size_t)1, (size_t)3, (size_t)7}) {
        SCOPED_TRACE(cItems);
        StandaloneEnv env;
        env.Store({});
        std::vector<std::string> names;
        for (size_t i = 0; i < cItems; ++i) names.push_back(std::string(1, (char)('A' + i)) + ".BMP");
        env.AddBitmaps(names);
        std::vector<LONG> chosen;
        AppScript script;
        for (const ULONG seed : {seedLow, seedHigh})
            script.Do([seed] { SeedRandom(seed); }).Do([] { Post(IDM_RANDOM); }).Do([&] {
                chosen.push_back(Selection());
            });
        script.Quit();
        env.Run(script);
        EXPECT_EQ(chosen, (std::vector<LONG>{0, (LONG)cItems - 1}));
        EXPECT_EQ(ReadHost(env.Target()), BitmapEnv::PictureFor(names.back()));
        EXPECT_TRUE(BoxTexts().empty());
    }
}

}  // namespace
}  // namespace pm::test
