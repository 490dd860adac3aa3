// The texts of the error boxes, from the last PM error and from Help Manager
// codes.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "win/Errors.h"

namespace pm::test {
namespace {

// Shows the box with an idle source that presses its OK button, and returns
// the record of the box.
pm::win::MessageBoxRecord ShowAndAnswer(const std::function<void()>& show) {
    AppEnv env;
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    AppScript script;
    script.Answer("OK");
    pm::win::IdleSource* previous = pm::win::QueryIdleSource();
    pm::win::SetIdleSource(&script);
    show();
    pm::win::SetIdleSource(previous);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    const auto boxes = pm::win::MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (boxes.empty()) return {};
    // The box was up until its OK button closed it.
    EXPECT_EQ(boxes.back().result, (ULONG)MBID_OK);
    return boxes.back();
}

TEST(ErrorReport, PMErrorTexts) {
    struct Case {
        ERRORID errid;
        const char* text;
    } cases[] = {
        {MAKEERRORID(SEVERITY_ERROR, 0x1001), "Error:  Invalid HWND used"},
        {MAKEERRORID(SEVERITY_NOERROR, 0x1019), "Message:  Invalid flags used"},
        {MAKEERRORID(SEVERITY_WARNING, 0x20BD), "Warning:  Invalid rectangle"},
        {MAKEERRORID(SEVERITY_SEVERE, 0x130D), "Severe error:  Error calling the spooler"},
        {MAKEERRORID(SEVERITY_UNRECOVERABLE, 0x1303), "Unrecoverable error:  Invalid parameter"},
        {MAKEERRORID(2, 0x100A), "Unknown severity:  Resource not found"},
        // A number missing from the table: the whole value, severity included, and no prefix.
        {MAKEERRORID(SEVERITY_ERROR, 0x1234), "Unknown error number 528948"},
        {0, "Unknown error number 0"},
        {MAKEERRORID(0x8000, 0x4321), "Unknown error number -2147466463"},
    };
    for (const Case& c : cases) {
        const auto box = ShowAndAnswer([&] {
            pm::win::SetErrorId(c.errid);
            ReportPMError("main", "PrfWriteProfileData");
        });
        EXPECT_EQ(box.text, c.text) << std::hex << c.errid;
        EXPECT_EQ(box.caption, "Error: PrfWriteProfileData in main");
        EXPECT_EQ(box.idWindow, (ULONG)IDMB_PM_ERROR);
        EXPECT_EQ(box.flStyle, (ULONG)(MB_OK | MB_ICONEXCLAMATION | MB_HELP));
    }
}

TEST(ErrorReport, ARealFailureReportsItsError) {
    const auto box = ShowAndAnswer([] {
        WinSetWindowPos((HWND)0x7777, HWND_TOP, 0, 0, 0, 0, SWP_MOVE);
        ReportPMError("CreateMsg", "WinStartTimer");
    });
    EXPECT_EQ(box.text, "Error:  Invalid HWND used");
    EXPECT_EQ(box.caption, "Error: WinStartTimer in CreateMsg");
}

TEST(ErrorReport, HelpErrorTexts) {
    struct Case {
        ULONG code;
        const char* text;
    } cases[] = {
        {0x100B, "Help item not found"},
        {0x100D, "Help subitem not found"},
        {0x2004, "The library file cannot be read"},
        {0x2007, "Insufficient memory"},
        {0x2010, "Requested help panel not found"},
        {0x2005, "Unknown error number 8197"},
    };
    for (const Case& c : cases) {
        const auto box = ShowAndAnswer([&] { ReportHelpError(HWND_DESKTOP, c.code); });
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Help Manager Error");
        EXPECT_EQ(box.idWindow, (ULONG)IDMB_HELP_ERROR);
        EXPECT_EQ(box.flStyle, (ULONG)(MB_OK | MB_ICONEXCLAMATION | MB_HELP | MB_MOVEABLE));
    }
}

}  // namespace
}  // namespace pm::test

#include "dos/AtomicFile.h"

namespace pm::test {
namespace {

// A profile that cannot be written at the end is reported with the error
// of the profile call that failed, and a damaged file is left as it was.
TEST(ErrorReport, FailedSaveAtTheEndNamesTheProfileError) {
    static const char kDamaged[] = "\xff\xff\xff\xff\x14\0\0\0 not a profile";
    struct Case {
        const char* name;
        PCSZ pszProfilePath;
        bool fDamaged;        // the profile file is damaged before the start
        bool fFailingWrites;  // every save fails from the start on
    } const cases[] = {
        {"folder that does not exist", "C:\\NOWHERE\\TAMRIND.INI", false, false},
        {"damaged profile file", "C:\\OS2\\TAMRIND.INI", true, false},
        {"the disk refuses the save", "C:\\OS2\\TAMRIND.INI", false, true},
    };
    char szExpected[80];
    std::snprintf(szExpected, sizeof szExpected, "Unknown error number %i",
                  (int)MAKEERRORID(SEVERITY_ERROR, PMERR_OPENING_INI_FILE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppEnv env;
        env.SkipFirstStart(c.pszProfilePath);
        const std::string damaged(kDamaged, sizeof kDamaged - 1);
        const auto hostProfile = env.Drive('C') / "OS2" / "TAMRIND.INI";
        if (c.fDamaged) pm::test::WriteFile(hostProfile, damaged);
        AppScript script;
        script
            .Do([&] {
                if (c.fFailingWrites) pm::dos::SetSaveFaultForTesting(pm::dos::SaveFault{pm::dos::SaveStep::Write});
            })
            .Do(AppScript::QuitNow)
            .Steps({MakeStep(StepKind::ExpectBox, "Error: PrfWriteProfileData in main"),
                    MakeStep(StepKind::Key, "Enter")});
        env.Run(script);
        pm::dos::SetSaveFaultForTesting(std::nullopt);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{szExpected});
        if (c.fDamaged) {
            EXPECT_EQ(pm::test::ReadFile(hostProfile), damaged);
        }
    }
}

}  // namespace
}  // namespace pm::test
