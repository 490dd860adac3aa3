// The Timer page: timed selection on or off and its period. Each timed
// choice installs the one bitmap with OPT_LOG set, so the log counts them.
#include "SettingsEnv.h"

namespace pm::test {
namespace {

constexpr int64_t kMinute = 60000;

UserProfile TimedBlock(ULONG fTimed, ULONG cMinutes) {
    UserProfile block = DefaultBlock();
    block.fTimed = fTimed;
    block.cTimeoutMinutes = cMinutes;
    block.flOptions = OPT_LOG;
    return block;
}

TEST(TimerPage, FirstChoiceComesTheSetMinutesAfterTheCommitThenEachPeriod) {
    for (LONG cMinutes : {1, 4}) {
        SettingsEnv env(TimedBlock(0, 15));
        AppScript script;
        script.Do(OpenSettings)
            .Do([] { TurnTo(kTimer); })
            .Step1(StepKind::Click, SettingsItem(ID_TIMED))
            .Do([&] {
                EXPECT_EQ(MainState()->fTimed, 1u);
                SetSpinValue(cMinutes);
                TurnTo(kOptions);
                EXPECT_EQ(MainState()->cTimeoutMinutes, (ULONG)cMinutes);
                EXPECT_EQ(MainState()->cMinutesLeft, (ULONG)cMinutes);
            })
            .Pass(cMinutes * kMinute - 1000)
            .Do([&] { EXPECT_EQ(env.LogLines(), 0) << cMinutes; })
            .Pass(1000)
            .Do([&] { EXPECT_EQ(env.LogLines(), 1) << cMinutes; })
            .Pass(2 * cMinutes * kMinute)
            .Do([&] { EXPECT_EQ(env.LogLines(), 3) << cMinutes; })
            .Do(AppScript::QuitNow);
        env.Run(script);
    }
}

// Started at 3 minutes, two minutes in: a visit without changes starts the
// full three minutes again, so nothing comes at the old third minute.
TEST(TimerPage, VisitWithoutChangesRestartsTheCount) {
    SettingsEnv env(TimedBlock(1, 3));
    AppScript script;
    script.Pass(2 * kMinute)
        .Do([] { EXPECT_EQ(MainState()->cMinutesLeft, 1u); })
        .Do(OpenSettings)
        .Do([] {
            TurnTo(kTimer);
            TurnTo(kProgram);
            EXPECT_EQ(MainState()->cMinutesLeft, 3u);
        })
        .Pass(3 * kMinute - 1000)
        .Do([&] { EXPECT_EQ(env.LogLines(), 0); })
        .Pass(1000)
        .Do([&] { EXPECT_EQ(env.LogLines(), 1); })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(TimerPage, NoTimedSelectionWritesAtOnceButStopsTheTimerAtTheCommit) {
    SettingsEnv env(TimedBlock(1, 1));
    AppScript script;
    script.Do(OpenSettings)
        .Do([] { TurnTo(kTimer); })
        .Step1(StepKind::Click, SettingsItem(ID_NOTIMED))
        .Step1(StepKind::Key, "Esc")
        // Esc does not undo the click: fTimed was written when it was made.
        .Do([] { EXPECT_EQ(MainState()->fTimed, 0u); })
        .Pass(kMinute)
        .Do([&] {
            EXPECT_EQ(env.LogLines(), 1);
            TurnTo(kCompress);
        })
        .Pass(3 * kMinute)
        .Do([&] { EXPECT_EQ(env.LogLines(), 1); })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(TimerPage, DefaultThenCommitStoresFifteenAndKeepsTimedSelection) {
    SettingsEnv env(TimedBlock(1, 7));
    AppScript script;
    script.Do(OpenSettings)
        .Do([] {
            TurnTo(kTimer);
            EXPECT_TRUE(IsChecked(kTimer, ID_TIMED));
            PressButton(kTimer, ID_TIMER_DEFAULT);
            EXPECT_TRUE(IsChecked(kTimer, ID_NOTIMED));
            EXPECT_EQ(MainState()->cTimeoutMinutes, 7u);
            TurnTo(kOptions);
            EXPECT_EQ(MainState()->cTimeoutMinutes, 15u);
            // Default marks "No timed bitmap selection" but does not write fTimed.
            EXPECT_EQ(MainState()->fTimed, 1u);
            EXPECT_EQ(MainState()->cMinutesLeft, 15u);
        })
        .Pass(15 * kMinute)
        .Do([&] { EXPECT_EQ(env.LogLines(), 1); })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

// The period stays within 1 to 60: text that is no valid value at the
// commit leaves the value shown before.
TEST(TimerPage, CommitKeepsTheLastValidPeriod) {
    struct Case {
        const char* text;
        ULONG cExpected;
    } cases[] = {{"", 12}, {"0", 12}, {"61", 12}, {"99", 12}, {"1", 1}, {"60", 60}, {"07", 7}};
    UserProfile block = TimedBlock(0, 12);
    SettingsEnv env(block);
    AppScript script;
    script.Do(OpenSettings).Do([&] {
        TurnTo(kTimer);
        for (const Case& c : cases) {
            SetSpinValue(12);
            SetSpinText(c.text);
            TurnTo(kProgram);
            EXPECT_EQ(MainState()->cTimeoutMinutes, c.cExpected) << "'" << c.text << "'";
            MainState()->cTimeoutMinutes = 12;
            TurnTo(kTimer);
        }
    });
    script.Do(AppScript::QuitNow);
    env.Run(script);
}

// The period typed by the user reaches the page as the spin button reads it.
TEST(TimerPage, TypedPeriodIsCommitted) {
    SettingsEnv env(TimedBlock(0, 15));
    AppScript script;
    script.Do(OpenSettings)
        .Do([] { TurnTo(kTimer); })
        .Step1(StepKind::Click, SettingsItem(ID_TIMEOUT))
        .Steps({MakeStep(StepKind::Key, "End"), MakeStep(StepKind::Key, "Shift+Home"), MakeStep(StepKind::Type, "42")})
        .Do([] {
            TurnTo(kOptions);
            EXPECT_EQ(MainState()->cTimeoutMinutes, 42u);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

// Ending the program commits nothing: the radio click was stored when it
// was made, the spin value never was.
TEST(TimerPage, EndingThePageOnTopKeepsTheRadioClickButNotThePeriod) {
    SettingsEnv env(TimedBlock(0, 15));
    AppScript script;
    script.Do(OpenSettings)
        .Do([] { TurnTo(kTimer); })
        .Step1(StepKind::Click, SettingsItem(ID_TIMED))
        .Do([] { SetSpinValue(42); })
        .Do(AppScript::QuitNow);
    env.Run(script);
    UserProfile block{};
    ASSERT_TRUE(ReadBlock("C:\\OS2\\TAMRIND.INI", &block));
    EXPECT_EQ(block.fTimed, 1u);
    EXPECT_EQ(block.cTimeoutMinutes, 15u);
}

}  // namespace
}  // namespace pm::test
