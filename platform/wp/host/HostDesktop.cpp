// Which host desktop runs, the fresh copies handed to it, and the hooks of
// the desktop object and the lockup.
#include "HostDesktop.h"
#include "dos/SystemNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "display/Png.h"
#include "dos/AtomicFile.h"
#include "dos/HostSettings.h"
#include "dos/PathMap.h"
#include "gpi/BitmapDecode.h"
#include "../Desktop.h"
#include "../LockupPicture.h"
#include "HostAhead.h"
#include "HostHandOver.h"
#include "HostSession.h"
#include "HostTools.h"

namespace pm::wp {

namespace {

// How each desktop is given a picture: a file (show), or the decoded pels
// (X11's root window).
struct DesktopEntry {
    HostDesktop desktop;
    const char* name;
    bool (*show)(const std::filesystem::path&, host::HostFit, std::string*);
};

// clang-format off
constexpr DesktopEntry kDesktops[] = {
    {HostDesktop::Gnome, "gnome", host::SetGnome},      {HostDesktop::Kde, "kde", host::SetKde},
    {HostDesktop::Xfce, "xfce", host::SetXfce},         {HostDesktop::Cinnamon, "cinnamon", host::SetCinnamon},
    {HostDesktop::Mate, "mate", host::SetMate},         {HostDesktop::Sway, "sway", host::SetSway},
    {HostDesktop::X11, "x11", nullptr},
};
// clang-format on

// How desktops name themselves in XDG_CURRENT_DESKTOP and DESKTOP_SESSION
// (compared without regard to case). Budgie and Unity keep GNOME's
// settings; the wlroots compositors draw backgrounds as sway does.
struct SessionName {
    const char* name;
    HostDesktop desktop;
};
// clang-format off
constexpr SessionName kSessionNames[] = {
    {"gnome", HostDesktop::Gnome},       {"gnome-classic", HostDesktop::Gnome}, {"ubuntu", HostDesktop::Gnome},
    {"budgie", HostDesktop::Gnome},      {"budgie-desktop", HostDesktop::Gnome}, {"unity", HostDesktop::Gnome},
    {"pantheon", HostDesktop::Gnome},    {"kde", HostDesktop::Kde},             {"plasma", HostDesktop::Kde},
    {"plasmawayland", HostDesktop::Kde}, {"plasmax11", HostDesktop::Kde},        {"xfce", HostDesktop::Xfce},
    {"xfce4", HostDesktop::Xfce},        {"xubuntu", HostDesktop::Xfce},        {"x-cinnamon", HostDesktop::Cinnamon},
    {"cinnamon", HostDesktop::Cinnamon}, {"mate", HostDesktop::Mate},           {"sway", HostDesktop::Sway},
    {"wlroots", HostDesktop::Sway},      {"hyprland", HostDesktop::Sway},       {"river", HostDesktop::Sway},
    {"labwc", HostDesktop::Sway},        {"wayfire", HostDesktop::Sway},
};
// clang-format on

constexpr char kFreshStem[] = "wallpaper-";

std::optional<HostDesktop> FromSessionName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const SessionName& s : kSessionNames)
        if (lower == s.name) return s.desktop;
    return std::nullopt;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

using dos::ReportOnce;

// The number after the stem of a fresh copy's name, or 0.
unsigned long FreshNumber(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    if (name.rfind(kFreshStem, 0) != 0) return 0;
    const char* digits = name.c_str() + std::strlen(kFreshStem);
    char* end = nullptr;
    unsigned long n = std::strtoul(digits, &end, 10);
    return end != digits && *end == '.' ? n : 0;
}

// Path and stamp of what the host was last given, so that a lockup tells
// the host only about a picture file that was replaced or written since.
std::mutex g_shownMutex;
std::string g_shownPath;
FileStamp g_shownStamp;

// On the hand-over thread: the line to tell, or empty when the host took it.
std::string ShowBackground(HostDesktop desktop, const std::string& os2Path, bool onlyWhenNew) {
    std::filesystem::path hostPath;
    if (dos::MapToHost(os2Path, hostPath) != 0)
        return "pm: host desktop: " + os2Path + " is not a path of the platform";
    const FileStamp stamp = StampOf(os2Path);
    {
        std::lock_guard lock(g_shownMutex);
        if (onlyWhenNew && g_shownPath == hostPath.string() && g_shownStamp == stamp) return "";
    }
    std::string why;
    std::optional<host::HostFit> fit = host::ChosenHostFit(&why);
    if (!fit) return "pm: host desktop: " + why;
    std::string error;
    if (!ShowOnHost(desktop, hostPath, *fit, &error))
        return std::string("pm: host desktop (") + HostDesktopName(desktop) + "): " + error;
    std::lock_guard lock(g_shownMutex);
    g_shownPath = hostPath.string();
    g_shownStamp = stamp;
    return "";
}

// What names a picture on the X root: the file, its stamp and the fit.
std::string RootMark(const std::filesystem::path& file, host::HostFit fit) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    const FileStamp s = StampOf(st);
    return file.string() + "\n" + std::to_string(s.device) + " " + std::to_string(s.inode) + " " +
           std::to_string(s.size) + " " + std::to_string(s.modifiedNs) + " " + std::to_string(s.changedNs) + "\n" +
           std::to_string(int(fit));
}

// On the hand-over thread, at a start: the X root is given the picture the
// desktop shows unless it shows it already (set by an earlier run on this
// X server); either way the root is known to show it afterwards.
std::string ShowStartBackground(const std::string& os2Path) {
    std::filesystem::path hostPath;
    if (dos::MapToHost(os2Path, hostPath) != 0)
        return "pm: host desktop: " + os2Path + " is not a path of the platform";
    std::string why;
    std::optional<host::HostFit> fit = host::ChosenHostFit(&why);
    if (!fit) return "pm: host desktop: " + why;
    const std::string mark = RootMark(hostPath, *fit);
    std::string error;
    if (mark.empty() || !host::X11RootShows(mark, &error)) {
        if (!error.empty()) return "pm: host desktop (x11): " + error;
        return ShowBackground(HostDesktop::X11, os2Path, false);
    }
    std::lock_guard lock(g_shownMutex);
    g_shownPath = hostPath.string();
    g_shownStamp = StampOf(os2Path);
    return "";
}

void HandBackgroundToHost(std::string_view os2Path, bool onlyWhenNew) {
    std::string why;
    std::optional<HostDesktop> desktop = ChosenHostDesktop(&why);
    if (!desktop) {
        ReportOnce("pm: host desktop: " + why);
        return;
    }
    if (*desktop == HostDesktop::Off || os2Path.empty()) return;
    HandToHost([desktop = *desktop, path = std::string(os2Path), onlyWhenNew] {
        return ShowBackground(desktop, path, onlyWhenNew);
    });
}

}  // namespace

const char* HostDesktopName(HostDesktop desktop) {
    for (const DesktopEntry& d : kDesktops)
        if (d.desktop == desktop) return d.name;
    return "off";
}

HostDesktop DetectHostDesktop(std::string* why) {
    // XDG_CURRENT_DESKTOP lists names, most specific first ("ubuntu:GNOME").
    std::string current = Env("XDG_CURRENT_DESKTOP");
    for (size_t at = 0; at <= current.size();) {
        size_t colon = std::min(current.find(':', at), current.size());
        if (auto d = FromSessionName(std::string_view(current).substr(at, colon - at))) return *d;
        at = colon + 1;
    }
    if (auto d = FromSessionName(Env("DESKTOP_SESSION"))) return *d;
    if (!Env("KDE_FULL_SESSION").empty()) return HostDesktop::Kde;
    if (!Env("GNOME_DESKTOP_SESSION_ID").empty()) return HostDesktop::Gnome;
    if (!Env("MATE_DESKTOP_SESSION_ID").empty()) return HostDesktop::Mate;
    if (!Env("SWAYSOCK").empty()) return HostDesktop::Sway;
    if (!Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty()) return HostDesktop::X11;
    *why = "no host desktop found (XDG_CURRENT_DESKTOP \"" + current + "\", DESKTOP_SESSION \"" +
           Env("DESKTOP_SESSION") + "\"); name one in host_desktop";
    return HostDesktop::Off;
}

std::optional<HostDesktop> ChosenHostDesktop(std::string* why) {
    std::string setting = dos::HostSetting("host_desktop");
    if (setting.empty() || setting == "off") return HostDesktop::Off;
    if (setting == "auto") {
        HostDesktop d = DetectHostDesktop(why);
        if (d == HostDesktop::Off) return std::nullopt;
        return d;
    }
    for (const DesktopEntry& d : kDesktops)
        if (setting == d.name) return d.desktop;
    *why = "host_desktop \"" + setting + "\" is none of off, auto, gnome, kde, xfce, cinnamon, mate, sway, x11";
    return std::nullopt;
}

std::filesystem::path HostCacheDir() { return dos::XdgBaseDir("XDG_CACHE_HOME", ".cache") / dos::SystemFolderName(); }

bool ShowOnHost(HostDesktop desktop, const std::filesystem::path& picture, host::HostFit fit, std::string* error) {
    const DesktopEntry* entry = nullptr;
    for (const DesktopEntry& d : kDesktops)
        if (d.desktop == desktop) entry = &d;
    if (!entry) {
        *error = "no host desktop to show the picture on";
        return false;
    }
    if (!entry->show) {
        // The root's picture may be made already, while the file was copied.
        if (host::PreparedX11 prepared = TakePreparedRoot(picture, fit)) {
            const host::PreparedShown shown =
                host::ShowPreparedX11(std::move(prepared), fit, RootMark(picture, fit), error);
            if (shown != host::PreparedShown::Stale) return shown == host::PreparedShown::Shown;
        }
        host::HostPicture source;
        return source.Open(picture, error) && host::SetX11(source, fit, RootMark(picture, fit), error);
    }
    host::HostPicture source;
    if (!source.Open(picture, error)) return false;

    const std::filesystem::path dir = HostCacheDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        *error = dir.string() + ": " + ec.message();
        return false;
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    unsigned long last = 0;
    for (const auto& item : std::filesystem::directory_iterator(dir, ec))
        last = std::max(last, FreshNumber(item.path()));

    // Pictures the hosts read as they are go over unchanged; the rest
    // (OS/2 bitmaps, icons) are decoded and written as PNG, quickly.
    const std::vector<uint8_t>& bytes = source.Bytes();
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    const bool png = bytes.size() >= sizeof kPng && std::equal(kPng, kPng + sizeof kPng, bytes.begin());
    const bool jpeg = bytes.size() >= sizeof kJpeg && std::equal(kJpeg, kJpeg + sizeof kJpeg, bytes.begin());
    const std::filesystem::path fresh = dir / (kFreshStem + std::to_string(last + 1) + (jpeg ? ".jpg" : ".png"));
    if (png || jpeg) {
        if (int rc = dos::WriteFileAtomic(fresh, bytes)) {
            *error = fresh.string() + ": " + std::strerror(rc);
            return false;
        }
    } else {
        gpi::Surface whole;
        if (!source.Decode(error) || !source.Scaled(source.Width(), source.Height(), &whole, error) ||
            !display::WritePng(whole, fresh.string(), error, display::PngEffort::Fast))
            return false;
    }
    if (!entry->show(fresh, fit, error)) {
        std::filesystem::remove(fresh, ec);
        return false;
    }
    // The host shows the new copy now; the older ones go.
    for (const auto& item : std::filesystem::directory_iterator(dir, ec))
        if (FreshNumber(item.path()) != 0 && item.path() != fresh) std::filesystem::remove(item.path(), ec);
    return true;
}

bool HostWasGiven(const std::filesystem::path& file) {
    std::lock_guard lock(g_shownMutex);
    return !g_shownPath.empty() && g_shownPath == file.string();
}

void HostBackgroundChanged(std::string_view os2Path) { HandBackgroundToHost(os2Path, false); }

void HostDesktopStarted(std::string_view os2Path) {
    // Only the X root loses its picture with its server; the other desktops
    // keep their settings from one session to the next.
    std::string why;
    if (os2Path.empty() || ChosenHostDesktop(&why) != HostDesktop::X11) return;
    // Work for the start never displaces an installation's hand-over.
    HandToHostUnlessOneWaits([path = std::string(os2Path)] { return ShowStartBackground(path); });
}

void CheckBackgroundForHost() { HandBackgroundToHost(QueryDesktopObject().background, true); }

void HostLockupStarted() {
    std::string why;
    std::optional<HostDesktop> desktop = ChosenHostDesktop(&why);
    // The lockup's notices are in the queue already; the check is posted
    // after them, so it sees the picture file that they left.
    if (desktop != HostDesktop::Off) WinPostMsg(HostWindow(), kHostMsgCheckBackground, 0, 0);
    if (!TakeHostStartedLockup() && HostLockWanted()) RequestHostLock();
}

}  // namespace pm::wp
