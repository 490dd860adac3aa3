// The host session's lockup is the platform's, and the platform's asks the
// host to lock: a fake logind and fake screen savers on private buses (the
// test's own connections, through the platform's sd-bus) send the signals;
// the platform's lockup hooks and the host module's posts show what came of
// them.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "platform/wp/WpTestSupport.h"
#include "wp/host/HostBus.h"
#include "wp/host/HostSession.h"
#include "wp/Lockup.h"

namespace {

using pm::test::Env;
using pm::test::PrivateBus;
namespace host = pm::wp::host;

constexpr char kOurPath[] = "/org/freedesktop/login1/session/_32";  // session "2", as logind names it
constexpr char kOtherPath[] = "/org/freedesktop/login1/session/c9";
constexpr char kSession[] = "org.freedesktop.login1.Session";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// One connection of the test's own to a private bus, optionally owning a
// name; as logind it keeps the session ids LockSession asks for and answers
// them, unless told to leave them unanswered.
class Peer {
public:
    Peer(const host::SdBus& sd, const std::string& address, const char* name) : sd_(sd) {
        std::string error;
        bus_ = host::OpenBus(sd, address, false, &error);
        EXPECT_NE(bus_, nullptr) << error;
        if (bus_ && name) {
            EXPECT_GE(sd.request_name(bus_, name, 0), 0) << name;
        }
        if (bus_) sd.add_filter(bus_, nullptr, OnMessage, this);
    }
    ~Peer() {
        if (bus_) sd_.flush_close_unref(bus_);
    }
    void Lock(const char* path) { Sent(sd_.emit_signal(bus_, path, kSession, "Lock", "")); }
    void LockedHint(const char* interface, bool locked) {
        Sent(sd_.emit_signal(bus_, kOurPath, kProperties, "PropertiesChanged", "sa{sv}as", interface, 1, "LockedHint",
                             "b", int(locked), 0));
    }
    void ActiveChanged(const char* interface, bool active) {
        Sent(sd_.emit_signal(bus_, "/org/freedesktop/ScreenSaver", interface, "ActiveChanged", "b", int(active)));
    }
    // Waits for the next LockSession and gives the session it named.
    std::string WaitForLockSession() {
        const size_t before = asked_.size();
        while (asked_.size() == before) {
            if (sd_.process(bus_, nullptr) == 0) sd_.wait(bus_, UINT64_MAX);
        }
        return asked_.back();
    }
    void AnswerLockSession(bool answer) { answer_ = answer; }

private:
    // A round trip to the bus after each signal, so that signals of two
    // connections reach the platform in the order they were sent.
    void Sent(int r) {
        ASSERT_GE(r, 0);
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        ASSERT_GE(sd_.call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetId", &error, &reply, ""),
                  0);
        sd_.message_unref(reply);
        sd_.error_free(&error);
    }
    static int OnMessage(sd_bus_message* m, void* data, sd_bus_error*) {
        Peer& self = *static_cast<Peer*>(data);
        const char* member = self.sd_.message_get_member(m);
        uint8_t type = 0;
        self.sd_.message_get_type(m, &type);
        if (type != SD_BUS_MESSAGE_METHOD_CALL || !member || std::string(member) != "LockSession") return 0;
        const char* id = "";
        self.sd_.message_read(m, "s", &id);
        self.asked_.push_back(id);
        if (self.answer_) self.sd_.reply_method_return(m, "");
        return 1;
    }

    const host::SdBus& sd_;
    sd_bus* bus_ = nullptr;
    std::vector<std::string> asked_;
    bool answer_ = true;
};

int g_cLockups = 0;
bool g_fFromHost = false;

BOOL EXPENTRY CountLockup(HAB, HWND) {
    ++g_cLockups;
    g_fFromHost = pm::wp::HostStartedLockup();
    return FALSE;
}

class HostSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        sd_ = host::LoadSdBus(&error);
        if (!sd_ || !pm::test::Installed("dbus-daemon"))
            GTEST_SKIP() << "libsystemd or dbus is not installed (tools/setup.sh installs them): " << error;
        system_.emplace();
        session_.emplace();
        ASSERT_TRUE(system_->Running() && session_->Running()) << "dbus-daemon did not start";
        env_.Set("XDG_CONFIG_HOME", "/nonexistent");
        env_.Set("PM_HOST_DESKTOP", "off");
        env_.Set("PM_HOST_LOCK", "on");
        env_.Set("PM_HOST_SYSTEM_BUS", system_->Address());
        env_.Set("PM_HOST_SESSION_BUS", session_->Address());
        env_.Set("PM_HOST_SESSION_ID", "2");
        logind_.emplace(*sd_, system_->Address(), "org.freedesktop.login1");
        g_cLockups = 0;
        g_fFromHost = false;
        pm_.emplace();
        ASSERT_TRUE(pm::wp::HostSessionRunning());
        ASSERT_TRUE(WinSetHook(pm_->Hab(), pm_->Hmq(), HK_LOCKUP, PFN(CountLockup), NULLHANDLE));
    }
    void TearDown() override {
        pm::wp::StopHostSession();
        pm::wp::Unlock();
        if (pm_) WinReleaseHook(pm_->Hab(), pm_->Hmq(), HK_LOCKUP, PFN(CountLockup), NULLHANDLE);
        pm_.reset();
    }
    // Runs the loop until n host lockups have been posted; their sources.
    std::vector<LONG> Collect(size_t n) {
        std::vector<LONG> sources;
        QMSG qmsg;
        while (sources.size() < n && WinGetMsg(pm_->Hab(), &qmsg, NULLHANDLE, 0, 0)) {
            if (qmsg.msg == pm::wp::kHostMsgLocked) sources.push_back(LONGFROMMP(qmsg.mp1));
            WinDispatchMsg(pm_->Hab(), &qmsg);
        }
        return sources;
    }

    const host::SdBus* sd_ = nullptr;
    Env env_;
    std::optional<PrivateBus> system_, session_;
    std::optional<Peer> logind_;
    std::optional<pm::test::Session> pm_;
    pm::test::Watchdog watchdog_;
};

// Each sequence ends in a lockup signal, so a signal before it that should
// have done nothing but did shows as one source too many.
TEST_F(HostSessionTest, OnlyOurSessionsLockupsLockThePlatform) {
    Peer stranger(*sd_, system_->Address(), nullptr);  // on the system bus, but not logind
    Peer saver(*sd_, session_->Address(), "org.gnome.ScreenSaver");
    logind_->Lock(kOtherPath);
    stranger.Lock(kOurPath);
    logind_->LockedHint(kSession, false);
    logind_->LockedHint("org.freedesktop.login1.User", true);
    logind_->Lock(kOurPath);
    logind_->LockedHint(kSession, true);
    logind_->LockedHint(kSession, true);  // no change: no lockup
    logind_->LockedHint(kSession, false);
    logind_->LockedHint(kSession, true);
    EXPECT_EQ(Collect(3),
              (std::vector<LONG>{pm::wp::kHostLockSignal, pm::wp::kHostLockedHint, pm::wp::kHostLockedHint}));
    EXPECT_EQ(g_cLockups, 1) << "a lockup while locked calls no hook";
    EXPECT_TRUE(g_fFromHost);
    EXPECT_TRUE(pm::wp::IsLocked());

    pm::wp::Unlock();
    saver.ActiveChanged("org.gnome.ScreenSaver", false);
    saver.ActiveChanged("org.example.NotASaver", true);
    saver.ActiveChanged("org.gnome.ScreenSaver", true);
    saver.ActiveChanged("org.freedesktop.ScreenSaver", true);
    EXPECT_EQ(Collect(2), (std::vector<LONG>{pm::wp::kHostScreenSaver + 1, pm::wp::kHostScreenSaver}));
    EXPECT_EQ(g_cLockups, 2);
}

TEST_F(HostSessionTest, APlatformLockupAsksLogindToLockOurSession) {
    ASSERT_TRUE(WinLockupSystem(pm_->Hab()));
    EXPECT_EQ(logind_->WaitForLockSession(), "2");
    EXPECT_EQ(g_cLockups, 1);
    EXPECT_FALSE(g_fFromHost);
}

// The watcher is joined when the process ends: a request logind has not
// answered yet must not keep it (and the process) waiting.
TEST_F(HostSessionTest, AnUnansweredLockSessionDoesNotHoldUpTheEnd) {
    logind_->AnswerLockSession(false);
    ASSERT_TRUE(WinLockupSystem(pm_->Hab()));
    EXPECT_EQ(logind_->WaitForLockSession(), "2");
    {
        pm::test::Watchdog stopping(10, "the host session's watcher waited for logind's answer");
        pm::wp::StopHostSession();
    }
    EXPECT_FALSE(pm::wp::HostSessionRunning());
}

TEST(HostSessionOff, WithoutABusTheLockupStillWorksAndSaysSoOnce) {
    Env env;
    env.Set("XDG_CONFIG_HOME", "/nonexistent");
    env.Set("PM_HOST_DESKTOP", "off");
    env.Set("PM_HOST_LOCK", "on");
    env.Set("PM_HOST_SYSTEM_BUS", "unix:path=/nonexistent/bus");
    env.Set("PM_HOST_SESSION_ID", "2");
    testing::internal::CaptureStderr();
    {
        pm::test::Session pm;
        EXPECT_FALSE(pm::wp::HostSessionRunning());
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(WinLockupSystem(pm.Hab()));
            pm::wp::Unlock();
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string told = "pm: host lock: the host session is not watched";
    EXPECT_NE(err.find("pm: host lock: cannot reach the system bus at unix:path=/nonexistent/bus"), std::string::npos)
        << err;
    size_t first = err.find(told);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(told, first + 1), std::string::npos) << err;
}

}  // namespace
