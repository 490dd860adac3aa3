#include "dos/Settings.h"
#include "dos/SystemNames.h"

#include "dos/HostSettings.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace pm::dos {
namespace {

std::mutex g_mutex;
std::optional<std::filesystem::path> g_prefixOverride;

// The list is a local static because modules register from initialisers of their own globals,
// which may run before this file's globals are built.
std::vector<void (*)()>& ResetHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

// PM_PREFIX, else the user's settings file, else the XDG data directory.
std::filesystem::path DefaultPrefix() {
    if (const std::string prefix = HostSetting("prefix"); !prefix.empty()) return prefix;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / SystemFolderName();
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / SystemFolderName();
    // No home directory at all: keep the system beside the working directory.
    return std::filesystem::current_path() / SystemFolderName();
}

}  // namespace

std::filesystem::path PrefixDir() {
    std::lock_guard lock(g_mutex);
    if (g_prefixOverride) return *g_prefixOverride;
    // Evaluated at the first call without an override, so later changes to the environment do not
    // move the default prefix.
    static const std::filesystem::path fromEnv = DefaultPrefix();
    return fromEnv;
}

std::string DisplayName() {
    const std::string display = HostSetting("display");
    if (!display.empty()) return display;
    // Unset: a host display gets the window, as a desktop program would; a
    // session with both (Xwayland) gets the X11 one.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY")) return "x11";
    return set("WAYLAND_DISPLAY") ? "wayland" : "headless";
}

bool DisplayChosenByUser() { return !HostSetting("display").empty(); }

bool HostDisplayPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

std::string ScriptPath() { return EnvOr("PM_SCRIPT", ""); }

void SetPrefixForTesting(const std::filesystem::path& prefix) {
    {
        std::lock_guard lock(g_mutex);
        if (prefix.empty())
            g_prefixOverride.reset();
        else
            g_prefixOverride = std::filesystem::absolute(prefix);
    }
    // Runs after the lock is released: a hook that calls PrefixDir takes g_mutex, which the same
    // thread cannot lock twice.
    for (auto* reset : ResetHooks()) reset();
}

void OnPrefixReset(void (*reset)()) { ResetHooks().push_back(reset); }

}  // namespace pm::dos
