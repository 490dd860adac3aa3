// The Options page (five check boxes over the option bits) and the Compress
// page (the unpacking program, stored the moment it is clicked).
#include "SettingsEnv.h"

namespace pm::test {
namespace {

// Works the Options and Compress pages in a running program and checks the main window's state and
// the stored block. Each test makes a SettingsEnv from a starting block and queues steps on an
// AppScript, which env.Run then carries out; the lambdas see the live pages, and the checks after
// Run read what the INI file was left with. The two pages store at different moments: marks on
// Options wait for OK or for turning away, while a click on Compress is stored at once.
UserProfile OptionsBlock(ULONG flOptions) {
    UserProfile block = DefaultBlock();
    block.flOptions = flOptions;
    return block;
}

// Commits through the page's own OK command, without turning to another page.
void CommitOptions() { WinSendMsg(PageWindow(kOptions), WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID); }

TEST(OptionsPage, EachBoxStandsForItsBit) {
    struct Case {
        USHORT idBox;
        ULONG flBit;
    } cases[] = {{ID_AT_LOCKUP, OPT_RANDOM_AT_LOCKUP},
                 {ID_AT_STARTUP, OPT_RANDOM_AT_STARTUP},
                 {ID_SHUFFLE, OPT_SHUFFLE},
                 {ID_LOG, OPT_LOG},
                 {ID_ONLY_ON_LOCKUP, OPT_ONLY_ON_LOCKUP}};
    const USHORT aidBoxes[] = {ID_AT_LOCKUP, ID_AT_STARTUP, ID_SHUFFLE, ID_LOG, ID_ONLY_ON_LOCKUP};
    SettingsEnv env;
    AppScript script;
    script.Do(OpenSettings).Do([&] {
        TurnTo(kOptions);
        for (const Case& c : cases) {
            // All five boxes are set in every round, which clears the mark of the round before. In
            // the second round ID_AT_LOCKUP is unmarked again, so flOptions must equal
            // OPT_RANDOM_AT_STARTUP alone and not both bits.
            for (USHORT id : aidBoxes) Check(kOptions, id, id == c.idBox);
            CommitOptions();
            EXPECT_EQ(MainState()->flOptions, c.flBit) << c.idBox;
        }
    });
    script.Do(AppScript::QuitNow);
    env.Run(script);

    // And each stored bit marks its box when the page opens.
    for (const Case& c : cases) {
        // Each bit gets a fresh environment, because the marks are to come from the block stored
        // before the program starts.
        SettingsEnv one(OptionsBlock(c.flBit));
        AppScript check;
        check.Do(OpenSettings).Do([&] {
            TurnTo(kOptions);
            for (USHORT id : aidBoxes) EXPECT_EQ(IsChecked(kOptions, id), id == c.idBox) << c.idBox << " " << id;
        });
        check.Do(AppScript::QuitNow);
        one.Run(check);
    }
}

TEST(OptionsPage, BitsOutsideThePageSurviveEveryCommit) {
    // The page owns the low five bits, 0x1F. The value 0x80000120 has bits 5, 8 and 31 set and
    // shares none with them, so a commit must carry it through unchanged.
    const ULONG flOther = 0x80000000u | 0x120u;
    SettingsEnv env(OptionsBlock(flOther | OPT_SHUFFLE));
    AppScript script;
    script.Do(OpenSettings).Do([&] {
        // Each turn to Compress commits Options, so a bit lost or added by a commit shows up
        // within the three rounds.
        for (int i = 0; i < 3; ++i) {
            TurnTo(kOptions);
            TurnTo(kCompress);
            EXPECT_EQ(MainState()->flOptions, flOther | OPT_SHUFFLE) << i;
        }
        TurnTo(kOptions);
        Check(kOptions, ID_SHUFFLE, FALSE);
        Check(kOptions, ID_LOG, TRUE);
        TurnTo(kTimer);
        // The commit drops OPT_SHUFFLE and adds OPT_LOG in one go, and the foreign bits stay.
        EXPECT_EQ(MainState()->flOptions, flOther | OPT_LOG);
    });
    script.Do(AppScript::QuitNow);
    env.Run(script);
    // Read after the program has ended, to see that the file holds the same bits as the state did.
    UserProfile block{};
    ASSERT_TRUE(ReadBlock("C:\\OS2\\TAMRIND.INI", &block));
    EXPECT_EQ(block.flOptions, flOther | OPT_LOG);
}

TEST(OptionsPage, DefaultThenCommitClearsTheFiveBits) {
    SettingsEnv env(OptionsBlock(0xFFu));
    AppScript script;
    script.Do(OpenSettings).Do([] {
        TurnTo(kOptions);
        // Default only unmarks the boxes, so the state keeps 0xFF until the page is left. The
        // commit then clears the five bits: 0xFF without 0x1F is 0xE0.
        PressButton(kOptions, ID_OPTIONS_DEFAULT);
        EXPECT_EQ(MainState()->flOptions, 0xFFu);
        TurnTo(kProgram);
        EXPECT_EQ(MainState()->flOptions, 0xE0u);
    });
    script.Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(OptionsPage, EscStoresNothingAndTheNextCommitStoresTheMarks) {
    SettingsEnv env;
    AppScript script;
    // Turning to the page is a step of its own, so the box is there before the click looks for it.
    script.Do(OpenSettings)
        .Do([] { TurnTo(kOptions); })
        .Step1(StepKind::Click, SettingsItem(ID_AT_STARTUP))
        .Step1(StepKind::Key, "Esc")
        .Do([] {
            EXPECT_EQ(MainState()->flOptions, 0u);
            // Esc does not take the mark back, which is why the turn below stores it.
            EXPECT_TRUE(IsChecked(kOptions, ID_AT_STARTUP));
            TurnTo(kTimer);
            EXPECT_EQ(MainState()->flOptions, (ULONG)OPT_RANDOM_AT_STARTUP);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

// Quitting with the window open differs from closing the window: the page on top is not committed,
// so the block keeps OPT_SHUFFLE without OPT_LOG.
TEST(OptionsPage, EndingThePageOnTopLosesUncommittedMarks) {
    SettingsEnv env(OptionsBlock(OPT_SHUFFLE));
    AppScript script;
    script.Do(OpenSettings)
        .Do([] { TurnTo(kOptions); })
        .Step1(StepKind::Click, SettingsItem(ID_LOG))
        .Do([] { EXPECT_TRUE(IsChecked(kOptions, ID_LOG)); })
        .Do(AppScript::QuitNow);
    env.Run(script);
    UserProfile block{};
    ASSERT_TRUE(ReadBlock("C:\\OS2\\TAMRIND.INI", &block));
    EXPECT_EQ(block.flOptions, (ULONG)OPT_SHUFFLE);
}

// ---------------------------------------------------------------- Compress page

UserProfile CompressBlock(USHORT idDecompressor) {
    UserProfile block = DefaultBlock();
    // The pattern lists archives in place of bitmaps, so SUNSET.ZIP can be selected in the main
    // window.
    std::strcpy(block.szFileSpec, "C:\\BITMAPS\\*.ZIP");
    block.idDecompressor = idDecompressor;
    return block;
}

// An installation started from the main window while the page is open
// already unpacks by AUTO: the archive goes to PKUNZIP2.
TEST(CompressPage, ClickOnAutoStoresAtOnceAndTheNextInstallationUsesIt) {
    SettingsEnv env(CompressBlock(ID_DECOMP_NONE));
    // The content need not be a real archive, since the unpacking command goes to the test command
    // processor.
    pm::test::WriteFile(env.Bitmaps() / "SUNSET.ZIP", "an archive");
    AppScript script;
    script.Do(OpenSettings)
        .Do([] { TurnTo(kCompress); })
        .Step1(StepKind::Click, SettingsItem(ID_DECOMP_AUTO))
        .Do([] {
            EXPECT_EQ(MainState()->idDecompressor, ID_DECOMP_AUTO);
            // Compress is still on top, so the value was stored by the click and not by leaving
            // the page.
            EXPECT_EQ(TopPageId(), PageId(kCompress));
            SelectItem("SUNSET.ZIP");
            Post(IDM_SELECT);
        })
        .Do([&] {
            // The installation was started by the step before, so its run is looked at here. The
            // two ASSERTs leave the lambda before runs[0][1] could be read out of range.
            const auto runs = env.Runs();
            ASSERT_EQ(runs.size(), 1u);
            ASSERT_GE(runs[0].size(), 2u);
            EXPECT_EQ(runs[0][1], "PKUNZIP2");
            EXPECT_EQ(ReadHost(env.Target()), kUnpacked);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(CompressPage, EscKeepsTheClickAndEndingKeepsTheLastChoice) {
    SettingsEnv env(CompressBlock(ID_DECOMP_NONE));
    AppScript script;
    script.Do(OpenSettings)
        .Do([] { TurnTo(kCompress); })
        .Step1(StepKind::Click, SettingsItem(ID_DECOMP_UNSQZ2))
        .Step1(StepKind::Key, "Esc")
        .Do([] {
            EXPECT_EQ(MainState()->idDecompressor, ID_DECOMP_UNSQZ2);
            TurnTo(kOptions);
            TurnTo(kCompress);
            // Default marks None but stores nothing, so the state still holds UNSQZ2. Only the
            // real click on PKUNZIP2 that follows changes it, and that value reaches the file
            // though the window is never closed first.
            PressButton(kCompress, ID_COMPRESS_DEFAULT);
            EXPECT_TRUE(IsChecked(kCompress, ID_DECOMP_NONE));
            EXPECT_EQ(MainState()->idDecompressor, ID_DECOMP_UNSQZ2);
        })
        .Step1(StepKind::Click, SettingsItem(ID_DECOMP_PKUNZIP2))
        .Do(AppScript::QuitNow);
    env.Run(script);
    UserProfile block{};
    ASSERT_TRUE(ReadBlock("C:\\OS2\\TAMRIND.INI", &block));
    EXPECT_EQ(block.idDecompressor, ID_DECOMP_PKUNZIP2);
}

TEST(CompressPage, StoredValueMarksItsButtonAndAnyOtherMarksNone) {
    struct Case {
        USHORT idStored;
        USHORT idMarked;  // 0: no button
    } cases[] = {{ID_DECOMP_NONE, ID_DECOMP_NONE},
                 {ID_DECOMP_PKUNZIP2, ID_DECOMP_PKUNZIP2},
                 {ID_DECOMP_UNSQZ2, ID_DECOMP_UNSQZ2},
                 {ID_DECOMP_AUTO, ID_DECOMP_AUTO},
                 {510, 0},
                 {515, 0},
                 {0, 0},
                 {600, 0}};
    for (const Case& c : cases) {
        SettingsEnv env(CompressBlock(c.idStored));
        AppScript script;
        script.Do(OpenSettings).Do([&] {
            TurnTo(kCompress);
            // Where idMarked is 0 no id in the range can match, so every button must be unmarked.
            for (USHORT id = ID_DECOMP_NONE; id <= ID_DECOMP_AUTO; ++id)
                EXPECT_EQ(IsChecked(kCompress, id), id == c.idMarked) << c.idStored << " " << id;
            // Leaving the page must not replace a value that has no button: a stored 600 stays 600
            // in the state and, after the run, in the file.
            TurnTo(kProgram);
            EXPECT_EQ(MainState()->idDecompressor, c.idStored);
        });
        script.Do(AppScript::QuitNow);
        env.Run(script);
        UserProfile block{};
        ASSERT_TRUE(ReadBlock("C:\\OS2\\TAMRIND.INI", &block));
        EXPECT_EQ(block.idDecompressor, c.idStored);
    }
}

}  // namespace
}  // namespace pm::test
