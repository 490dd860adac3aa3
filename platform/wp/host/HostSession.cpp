// The watcher of the host session: one thread, two bus connections, an
// eventfd to wake it for a lock request or to stop it.
#include "HostSession.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

#include "dos/HostSettings.h"
#include "HostBus.h"
#include "HostHandOver.h"
#include "../Lockup.h"

namespace pm::wp {

namespace {

constexpr char kLogin1[] = "org.freedesktop.login1";
constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";
constexpr char kHostWindowClass[] = "PMHostSession";

// The screen savers that announce their state as ActiveChanged(b), in the
// order of their sources (kHostScreenSaver + index).
constexpr const char* kScreenSavers[] = {
    "org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver", "org.mate.ScreenSaver",
    "org.cinnamon.ScreenSaver",    "org.xfce.ScreenSaver",
};

void ReportLock(const std::string& line) { dos::ReportOnce("pm: host lock: " + line); }

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

struct Watcher {
    const host::SdBus* sd = nullptr;
    sd_bus* system = nullptr;
    sd_bus* session = nullptr;
    std::string sessionId;
    std::string sessionPath;
    bool lockedHint = false;
    int wake = -1;
    std::atomic<bool> stop{false};
    std::atomic<bool> lockWanted{false};
    std::thread thread;
};

std::mutex g_watcherMutex;
Watcher* g_watcher = nullptr;
std::atomic<HWND> g_hwndHost{NULLHANDLE};
// Set on the host window's thread while a lockup the host asked for runs.
std::atomic<bool> g_hostStarted{false};

void HostLocked(HostLockSource source) {
    if (HWND hwnd = g_hwndHost.load()) WinPostMsg(hwnd, kHostMsgLocked, MPFROMLONG(source), 0);
}

int OnSessionLock(sd_bus_message*, void*, sd_bus_error*) {
    HostLocked(kHostLockSignal);
    return 0;
}

// PropertiesChanged(s interface, a{sv} changed, as invalidated): a lockup
// when LockedHint turns true.
int OnSessionProperties(sd_bus_message* m, void* data, sd_bus_error*) {
    Watcher& w = *static_cast<Watcher*>(data);
    const host::SdBus& sd = *w.sd;
    const char* interface = nullptr;
    if (sd.message_read(m, "s", &interface) < 0 || std::strcmp(interface, kSessionInterface) != 0) return 0;
    if (sd.message_enter_container(m, 'a', "{sv}") <= 0) return 0;
    while (sd.message_enter_container(m, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd.message_read(m, "s", &name) < 0) return 0;
        if (std::strcmp(name, "LockedHint") == 0) {
            int locked = 0;
            if (sd.message_enter_container(m, 'v', "b") <= 0 || sd.message_read(m, "b", &locked) < 0) return 0;
            sd.message_exit_container(m);
            if (locked && !w.lockedHint) HostLocked(kHostLockedHint);
            w.lockedHint = locked != 0;
        } else if (sd.message_skip(m, "v") < 0) {
            return 0;
        }
        sd.message_exit_container(m);
    }
    return 0;
}

int OnScreenSaver(sd_bus_message* m, void* data, sd_bus_error*) {
    Watcher& w = *static_cast<Watcher*>(data);
    const char* interface = w.sd->message_get_interface(m);
    LONG source = -1;
    for (size_t i = 0; i < std::size(kScreenSavers); ++i)
        if (interface && std::strcmp(interface, kScreenSavers[i]) == 0) source = kHostScreenSaver + LONG(i);
    int active = 0;
    if (source >= 0 && w.sd->message_read(m, "b", &active) >= 0 && active) HostLocked(HostLockSource(source));
    return 0;
}

// logind's answer to LockSession: only a refusal is told.
int OnLockSessionReply(sd_bus_message* m, void* data, sd_bus_error*) {
    Watcher& w = *static_cast<Watcher*>(data);
    const sd_bus_error* error = w.sd->message_get_error(m);
    if (error && !w.stop.load())
        ReportLock("logind refused to lock session " + w.sessionId + ": " +
                   (error->message ? error->message
                    : error->name  ? error->name
                                   : "no reason given"));
    return 1;
}

// The request is sent without waiting for the answer, which the loop takes
// like any other message: a logind that is slow to answer (or never does)
// holds up neither the watcher nor the end of the process, which joins it.
void LockHostSession(Watcher& w) {
    int r =
        w.sd->call_method_async(w.system, nullptr, kLogin1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                "LockSession", OnLockSessionReply, &w, "s", w.sessionId.c_str());
    if (r < 0) ReportLock("cannot ask logind to lock session " + w.sessionId + ": " + std::strerror(-r));
}

// Runs every bus's pending work, then waits for the buses or the eventfd.
void Run(Watcher* w) {
    const host::SdBus& sd = *w->sd;
    while (!w->stop.load()) {
        for (sd_bus* bus : {w->system, w->session})
            if (bus)
                while (sd.process(bus, nullptr) > 0) {}
        if (w->lockWanted.exchange(false)) LockHostSession(*w);
        pollfd fds[3];
        int n = 0;
        fds[n++] = {w->wake, POLLIN, 0};
        int timeoutMs = -1;
        for (sd_bus* bus : {w->system, w->session}) {
            if (!bus) continue;
            fds[n++] = {sd.get_fd(bus), short(sd.get_events(bus)), 0};
            uint64_t until = 0;
            if (sd.get_timeout(bus, &until) >= 0 && until != UINT64_MAX) {
                timespec now{};
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                const uint64_t nowUs = uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
                const int ms = until > nowUs ? int((until - nowUs + 999) / 1000) : 0;
                timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
            }
        }
        if (::poll(fds, nfds_t(n), timeoutMs) > 0 && (fds[0].revents & POLLIN)) {
            uint64_t count;
            [[maybe_unused]] ssize_t got = ::read(w->wake, &count, sizeof count);
        }
    }
}

void Close(Watcher* w) {
    if (w->system) w->sd->flush_close_unref(w->system);
    if (w->session) w->sd->flush_close_unref(w->session);
    if (w->wake >= 0) ::close(w->wake);
    delete w;
}

// Our session's id and object path: named by the environment, else the
// session logind gives our process.
bool FindSession(Watcher& w, std::string* error) {
    const host::SdBus& sd = *w.sd;
    w.sessionId = Env("PM_HOST_SESSION_ID");
    if (w.sessionId.empty()) w.sessionId = Env("XDG_SESSION_ID");
    if (!w.sessionId.empty()) {
        char* path = nullptr;
        if (sd.path_encode("/org/freedesktop/login1/session", w.sessionId.c_str(), &path) < 0) {
            *error = "session id " + w.sessionId + " cannot be a bus path";
            return false;
        }
        w.sessionPath = path;
        std::free(path);
        return true;
    }
    sd_bus_error e = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd.call_method(w.system, kLogin1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "GetSessionByPID", &e, &reply, "u", uint32_t(::getpid()));
    const char* path = nullptr;
    if (r >= 0) r = sd.message_read(reply, "o", &path);
    if (r >= 0) w.sessionPath = path;
    if (reply) sd.message_unref(reply);
    if (r < 0) {
        *error = std::string("logind knows no session of ours: ") + (e.message ? e.message : std::strerror(-r));
        sd.error_free(&e);
        return false;
    }
    sd.error_free(&e);
    char* id = nullptr;
    r = sd.get_property_string(w.system, kLogin1, w.sessionPath.c_str(), kSessionInterface, "Id", &e, &id);
    sd.error_free(&e);
    if (r < 0) {
        *error = "logind does not tell the id of session " + w.sessionPath;
        return false;
    }
    w.sessionId = id;
    std::free(id);
    return true;
}

bool Match(Watcher& w, sd_bus* bus, const std::string& rule, sd_bus_message_handler_t handler, std::string* error) {
    int r = w.sd->add_match(bus, nullptr, rule.c_str(), handler, &w);
    if (r < 0) *error = "cannot watch the bus (" + rule + "): " + std::strerror(-r);
    return r >= 0;
}

MRESULT EXPENTRY HostWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case kHostMsgLocked:
        if (!IsLocked()) {
            g_hostStarted = true;
            LockupFromOutside();
            g_hostStarted = false;
        }
        return MRFROMLONG(0);
    case kHostMsgCheckBackground: CheckBackgroundForHost(); return MRFROMLONG(0);
    case kHostMsgHandedOver: TakeHostHandOver(ULONG(LONGFROMMP(mp1))); return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

HWND HostWindow() {
    HWND hwnd = g_hwndHost.load();
    if (hwnd != NULLHANDLE && WinIsWindow(NULLHANDLE, hwnd)) return hwnd;
    HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    WinRegisterClass(hab, kHostWindowClass, HostWndProc, 0, 0);
    hwnd =
        WinCreateWindow(HWND_OBJECT, kHostWindowClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
    g_hwndHost = hwnd;
    return hwnd;
}

bool HostLockWanted() { return dos::HostSetting("host_lock") == "on"; }

bool HostStartedLockup() { return g_hostStarted.load(); }

bool TakeHostStartedLockup() { return g_hostStarted.exchange(false); }

bool HostSessionRunning() {
    std::lock_guard lock(g_watcherMutex);
    return g_watcher != nullptr;
}

bool StartHostSession() {
    std::string setting = dos::HostSetting("host_lock");
    if (setting != "on") {
        if (!setting.empty() && setting != "off")
            ReportLock("host_lock \"" + setting + "\" is neither on nor off; the host session is not watched");
        return false;
    }
    std::lock_guard lock(g_watcherMutex);
    if (g_watcher) return true;
    std::string error;
    auto w = new Watcher;
    w->sd = host::LoadSdBus(&error);
    bool ok = w->sd != nullptr;
    if (ok) ok = (w->system = host::OpenBus(*w->sd, Env("PM_HOST_SYSTEM_BUS"), true, &error)) != nullptr;
    ok = ok && FindSession(*w, &error);
    ok = ok && Match(*w, w->system,
                     std::string("type='signal',sender='") + kLogin1 + "',interface='" + kSessionInterface +
                         "',member='Lock',path='" + w->sessionPath + "'",
                     OnSessionLock, &error);
    ok = ok && Match(*w, w->system,
                     std::string("type='signal',sender='") + kLogin1 +
                         "',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='" +
                         w->sessionPath + "'",
                     OnSessionProperties, &error);
    if (ok && (w->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) {
        error = std::string("eventfd: ") + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ReportLock(error);
        Close(w);
        return false;
    }
    // Without a session bus the screen savers go unheard; logind's signals
    // still lock.
    std::string sessionError;
    w->session = host::OpenBus(*w->sd, Env("PM_HOST_SESSION_BUS"), false, &sessionError);
    if (!w->session)
        ReportLock(sessionError + "; screen savers are not watched");
    else if (!Match(*w, w->session, "type='signal',member='ActiveChanged'", OnScreenSaver, &sessionError))
        ReportLock(sessionError);
    HostWindow();
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(StopHostSession); });
    g_watcher = w;
    w->thread = std::thread(Run, w);
    return true;
}

void StopHostSession() {
    Watcher* w;
    {
        std::lock_guard lock(g_watcherMutex);
        w = g_watcher;
        g_watcher = nullptr;
    }
    if (!w) return;
    w->stop = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t put = ::write(w->wake, &one, sizeof one);
    w->thread.join();
    Close(w);
}

void RequestHostLock() {
    std::lock_guard lock(g_watcherMutex);
    if (!g_watcher) {
        ReportLock("the host session is not watched (no bus), so it cannot be locked");
        return;
    }
    g_watcher->lockWanted = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t put = ::write(g_watcher->wake, &one, sizeof one);
}

}  // namespace pm::wp
