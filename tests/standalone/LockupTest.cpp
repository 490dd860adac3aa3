// The lockup without the hook library: "~Lockup" asks the desktop window to
// lock, after the random choice when that option is on; a lockup started any
// other way changes nothing; the hook's notice is an unknown command here.
#include "StandaloneEnv.h"
// The full build's lockup notice, which this build does not know.
#include "../../interface/tamhook.h"

namespace pm::test {
namespace {

constexpr ULONG kLockupRequestMp2 = 65538;  // MPFROM2SHORT(CMDSRC_MENU, TRUE)

// The lines of the log, one per installation.
size_t LogLines(const fs::path& log) {
    const std::string text = pm::test::ReadFile(log);
    size_t c = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++c;
    return c;
}

TEST(Lockup, CommandPostsTheRequestToTheDesktopAfterAnyChoice) {
    for (const ULONG flOptions : {(ULONG)0, (ULONG)OPT_RANDOM_AT_LOCKUP}) {
        SCOPED_TRACE(flOptions);
        StandaloneEnv env;
        env.Store({.flOptions = flOptions | OPT_LOG});
        env.AddBitmaps({"A.BMP", "B.BMP", "C.BMP"});
        const std::string before = TinyBitmap(0x101010);
        pm::test::WriteFile(env.Target(), before);
        DesktopRecorder recorder;
        std::string chosen;
        AppScript script;
        script.Do([&] { recorder.Attach(env.Target()); })
            .Do([] { Post(IDM_LOCKUP, 0); })
            .Do([&] {
                EXPECT_TRUE(pm::wp::IsLocked());
                if (Selection() != LIT_NONE) chosen = ListItems()[Selection()];
                pm::wp::Unlock();
            })
            .Quit();
        env.Run(script);

        ASSERT_EQ(recorder.Commands().size(), 1u);
        const DesktopMessage& m = recorder.Commands()[0];
        EXPECT_EQ(m.mp1, (ULONG)WPMENUID_LOCKUP);
        EXPECT_EQ(m.mp2, kLockupRequestMp2);
        if (flOptions & OPT_RANDOM_AT_LOCKUP) {
            // One installation, complete with its desktop update, before the request.
            ASSERT_FALSE(chosen.empty()) << "no random choice";
            EXPECT_EQ(m.target, BitmapEnv::PictureFor(chosen));
            EXPECT_EQ(ObjectRequests().size(), 1u);
            EXPECT_EQ(LogLines(env.Log()), 1u);
        } else {
            EXPECT_TRUE(chosen.empty()) << chosen;
            EXPECT_EQ(m.target, before);
            EXPECT_TRUE(ObjectRequests().empty());
            EXPECT_FALSE(fs::exists(env.Log()));
        }
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// The desktop stays the bottom-most window whatever the program did before:
// the request is chosen from the pop-up menu (whose submenus are windows of
// the desktop too), and the main window comes back at its saved position.
TEST(Lockup, RequestReachesTheDesktopBeneathEveryWindow) {
    for (const bool fSavedPosition : {false, true}) {
        SCOPED_TRACE(fSavedPosition ? "saved position" : "first placement");
        StandaloneEnv env;
        env.Store({});
        env.AddBitmaps({"A.BMP"});
        if (fSavedPosition) {
            AppScript first;
            first.Quit();
            env.Run(first);
            ULONG cb = 0;
            ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Tamrind:SavePos", "Main Window", &cb));
        }
        DesktopRecorder recorder;
        AppScript script;
        script.Do([&] { recorder.Attach(env.Target()); })
            .Steps({MakeStep(StepKind::RightClick, kMainList), MakeStep(StepKind::Menu, "Lockup")})
            .Do([] {
                EXPECT_TRUE(pm::wp::IsLocked());
                pm::wp::Unlock();
            })
            .Quit();
        env.Run(script);
        ASSERT_EQ(recorder.Commands().size(), 1u);
        EXPECT_EQ(recorder.Commands()[0].mp1, (ULONG)WPMENUID_LOCKUP);
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// The desktop's own menu and a lockup from outside lock the system, and the
// program, which hears of neither, installs nothing.
TEST(Lockup, StartedElsewhereLeavesTheBitmap) {
    const struct {
        const char* what;
        void (*pfnLock)();
    } cases[] = {
        {"desktop menu",
         [] {
             WinPostMsg(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), WM_COMMAND, MPFROMSHORT(WPMENUID_LOCKUP),
                        MPFROM2SHORT(CMDSRC_MENU, TRUE));
         }},
        {"outside", [] { pm::wp::LockupFromOutside(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandaloneEnv env;
        env.Store({.flOptions = OPT_RANDOM_AT_LOCKUP | OPT_LOG});
        env.AddBitmaps({"A.BMP", "B.BMP"});
        const std::string before = TinyBitmap(0x202020);
        pm::test::WriteFile(env.Target(), before);
        bool fLocked = false;
        AppScript script;
        script.Do(c.pfnLock)
            .Pass(1000)
            .Do([&] {
                fLocked = pm::wp::IsLocked();
                pm::wp::Unlock();
            })
            .Quit();
        env.Run(script);
        EXPECT_TRUE(fLocked);
        EXPECT_EQ(ReadHost(env.Target()), before);
        EXPECT_TRUE(ObjectRequests().empty());
        EXPECT_FALSE(fs::exists(env.Log()));
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// The full build's lockup notice (418) is not in this build's command table.
TEST(Lockup, NoticeIsAnUnknownCommand) {
    StandaloneEnv env;
    env.Store({.flOptions = OPT_RANDOM_AT_LOCKUP | OPT_LOG});
    env.AddBitmaps({"A.BMP"});
    const std::string before = TinyBitmap(0x303030);
    pm::test::WriteFile(env.Target(), before);
    AppScript script;
    script.Do([] { Post(IDM_LOCKUP_NOTICE, 0); }).ExpectBox("Unknown command received").Answer("OK").Quit();
    env.Run(script);
    const auto boxes = pm::win::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBoxRecord(boxes[0], "Unknown command received", "Tamrind - Error", 0, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(ReadHost(env.Target()), before);
    EXPECT_FALSE(pm::wp::IsLocked());
    EXPECT_FALSE(fs::exists(env.Log()));
}

}  // namespace
}  // namespace pm::test
