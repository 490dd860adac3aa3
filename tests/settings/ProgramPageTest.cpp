// The Program page: the profile path, workplace location and target file;
// Default, commit, Esc, and a changed profile path across two runs.
#include "SettingsEnv.h"

namespace pm::test {
namespace {

// Checks when the three texts of the Program page reach the main window's state and the stored
// profile path. A Fields value carries the texts: PageFields reads them from the page,
// SetPageFields writes them there and ExpectState compares them with the state. The tests start
// from StoredBlock, change the fields or press Default, and commit by turning to another page. The
// profile path is also kept apart from the block, where StoredProfilePath reads it, because it
// settles which file the next run opens.
struct Fields {
    std::string profile, workplace, target;
};

Fields PageFields() {
    // The order must follow the members of Fields, as all three are plain strings and a swap would
    // still compile.
    return {FieldText(kProgram, ID_PROFILEPATH), FieldText(kProgram, ID_WORKPLACE), FieldText(kProgram, ID_TARGET)};
}

// Changes only the controls; the state stays as it was until the page commits.
void SetPageFields(const Fields& f) {
    SetFieldText(kProgram, ID_PROFILEPATH, f.profile);
    SetFieldText(kProgram, ID_WORKPLACE, f.workplace);
    SetFieldText(kProgram, ID_TARGET, f.target);
}

void ExpectState(const Fields& f) {
    EXPECT_STREQ(MainState()->szProfilePath, f.profile.c_str());
    EXPECT_STREQ(MainState()->szWorkplace, f.workplace.c_str());
    EXPECT_STREQ(MainState()->szTarget, f.target.c_str());
}

const Fields kStored{"C:\\OS2\\TAMRIND.INI", "E:\\", "E:\\PICS\\DESK.BMP"};
// Differs from kStored in all three texts, so a field that a commit missed would show.
const Fields kEdited{"C:\\MINE.INI", "F:\\", "F:\\TARGET.BMP"};

UserProfile StoredBlock() {
    UserProfile block = DefaultBlock();
    std::strcpy(block.szWorkplace, kStored.workplace.c_str());
    std::strcpy(block.szTarget, kStored.target.c_str());
    return block;
}

TEST(ProgramPage, DefaultFillsTheFieldsAndStoresNothing) {
    SettingsEnv env(StoredBlock());
    AppScript script;
    script.Do(OpenSettings)
        .Do([] {
            EXPECT_EQ(PageFields().target, kStored.target);
            EXPECT_EQ(PageFields().workplace, kStored.workplace);
            // The path is changed first, so that Default has something to put back.
            SetFieldText(kProgram, ID_PROFILEPATH, kEdited.profile);
            PressButton(kProgram, ID_PROGRAM_DEFAULT);
            const Fields f = PageFields();
            EXPECT_EQ(f.profile, MainState()->szDefaultProfilePath);
            EXPECT_EQ(f.workplace, "C:\\");
            EXPECT_EQ(f.target, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
            // The fields already show the defaults while the state and the stored path still hold
            // the old texts.
            ExpectState(kStored);
            EXPECT_EQ(StoredProfilePath(), kStored.profile);
            // Turning away afterwards stores them.
            TurnTo(kCompress);
            ExpectState(f);
            EXPECT_EQ(StoredProfilePath(), f.profile);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(ProgramPage, CommitStoresTheFieldsAndTheProfilePath) {
    SettingsEnv env(StoredBlock());
    AppScript script;
    script.Do(OpenSettings)
        .Do([] {
            SetPageFields(kEdited);
            TurnTo(kTimer);
            ExpectState(kEdited);
            EXPECT_EQ(StoredProfilePath(), kEdited.profile);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

TEST(ProgramPage, EscStoresNothingAndTheNextCommitStoresTheEditedTexts) {
    SettingsEnv env(StoredBlock());
    AppScript script;
    script.Do(OpenSettings)
        .Do([] { SetPageFields(kEdited); })
        .Step1(StepKind::Click, SettingsItem(ID_TARGET))
        .Step1(StepKind::Key, "Esc")
        .Do([] {
            ExpectState(kStored);
            EXPECT_EQ(StoredProfilePath(), kStored.profile);
            EXPECT_EQ(PageFields().target, kEdited.target);
            // Esc left the edited texts in the fields, so this turn commits them.
            TurnTo(kOptions);
            ExpectState(kEdited);
            EXPECT_EQ(StoredProfilePath(), kEdited.profile);
        })
        .Do(AppScript::QuitNow);
    env.Run(script);
}

// This run keeps the file it opened; the next one opens the new path and,
// finding no block there, starts from the defaults.
TEST(ProgramPage, ChangedProfilePathTakesEffectAtTheNextStart) {
    SettingsEnv env(StoredBlock());
    AppScript first;
    first.Do(OpenSettings)
        .Do([] {
            SetFieldText(kProgram, ID_PROFILEPATH, "C:\\NEW.INI");
            TurnTo(kTimer);
            // The Timer page is on top, so closing the window commits the 7 minutes.
            SetSpinValue(7);
            CloseSettings();
        })
        .Do(AppScript::QuitNow);
    env.Run(first);
    EXPECT_EQ(StoredProfilePath(), "C:\\NEW.INI");
    UserProfile block{};
    ASSERT_TRUE(ReadBlock("C:\\OS2\\TAMRIND.INI", &block));
    // The first run wrote to the file it had opened, so the 7 lands there and the new file has no
    // block yet.
    EXPECT_EQ(block.cTimeoutMinutes, 7u);
    EXPECT_STREQ(block.szTarget, kStored.target.c_str());
    EXPECT_FALSE(ReadBlock("C:\\NEW.INI", &block));

    // Runs in the same environment, so it finds the profile path stored by the first run.
    AppScript second;
    second
        .Do([] {
            EXPECT_STREQ(MainState()->szProfilePath, "C:\\NEW.INI");
            EXPECT_STREQ(MainState()->szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
            EXPECT_STREQ(MainState()->szFileSpec, "*.BMP");
            // The 7 belongs to the old file; without a block in the new one the default of 15
            // applies.
            EXPECT_EQ(MainState()->cTimeoutMinutes, 15u);
        })
        .Do(AppScript::QuitNow);
    env.Run(second);
    // The second run has now written its defaults to the new file, where no block was found
    // before.
    ASSERT_TRUE(ReadBlock("C:\\NEW.INI", &block));
    EXPECT_EQ(block.cTimeoutMinutes, 15u);
}

}  // namespace
}  // namespace pm::test
