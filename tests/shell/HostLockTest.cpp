// The host session's lock reaches Tamrind as a lockup of the platform: with
// the option set, a lockup signal from (a fake) logind on a private bus makes
// the program install a bitmap at random.
#include <cstring>
#include <fstream>

#include "AppHarness.h"
#include "platform/wp/host/HostTestSupport.h"
#include "wp/host/HostBus.h"
#include "wp/host/HostSession.h"
#include "wp/Lockup.h"

namespace pm::test {
namespace {

namespace host = pm::wp::host;

TEST(HostLock, LockingTheHostSessionMakesTheRandomChoice) {
    std::string error;
    const host::SdBus* sd = host::LoadSdBus(&error);
    if (!sd || !pm::test::Installed("dbus-daemon"))
        GTEST_SKIP() << "libsystemd or dbus is not installed (tools/setup.sh installs them): " << error;
    pm::test::PrivateBus system, session;
    ASSERT_TRUE(system.Running() && session.Running()) << "dbus-daemon did not start";
    pm::test::Env env;
    env.Set("XDG_CONFIG_HOME", "/nonexistent");
    env.Set("PM_HOST_DESKTOP", "off");
    env.Set("PM_HOST_LOCK", "on");
    env.Set("PM_HOST_SYSTEM_BUS", system.Address());
    env.Set("PM_HOST_SESSION_BUS", session.Address());
    env.Set("PM_HOST_SESSION_ID", "2");
    sd_bus* logind = host::OpenBus(*sd, system.Address(), false, &error);
    ASSERT_NE(logind, nullptr) << error;
    ASSERT_GE(sd->request_name(logind, "org.freedesktop.login1", 0), 0);

    AppEnv app;
    app.SkipFirstStart();
    // One bitmap to choose from, and the log to see the choice.
    pm::test::WriteFile(app.Work() / "ONE.BMP", pm::test::TinyBitmap(0xFF0000));
    app.StoreSettings(OPT_RANDOM_AT_LOCKUP | OPT_LOG);
    const auto logFile = app.Work() / "TAMRIND.LOG";
    AppScript script;
    script
        .Do([&] {
            EXPECT_FALSE(std::filesystem::exists(logFile));
            sd->emit_signal(logind, "/org/freedesktop/login1/session/_32", "org.freedesktop.login1.Session", "Lock",
                            "");
            // A round trip to the bus: the signal is out when it returns.
            sd_bus_error err = SD_BUS_ERROR_NULL;
            sd_bus_message* reply = nullptr;
            sd->call_method(logind, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                            &err, &reply, "");
            sd->message_unref(reply);
            sd->error_free(&err);
        })
        // The signals come in on the bus thread; let real time bring them.
        .Do([&] {
            for (int i = 0; i < 200 && !pm::wp::IsLocked(); ++i) {
                QMSG qmsg{};
                if (WinPeekMsg(WinQueryAnchorBlock(MainClient()), &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
                    WinDispatchMsg(WinQueryAnchorBlock(MainClient()), &qmsg);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_TRUE(pm::wp::IsLocked());
        })
        .Step1(StepKind::Idle)
        .Do([&] {
            std::ifstream in(logFile);
            int cLines = 0;
            for (std::string line; std::getline(in, line);) ++cLines;
            EXPECT_EQ(cLines, 1) << "one lockup, one choice";
            pm::wp::Unlock();
        })
        .Do(AppScript::QuitNow);
    app.Run(script);
    pm::wp::StopHostSession();
    sd->flush_close_unref(logind);
}

}  // namespace
}  // namespace pm::test
