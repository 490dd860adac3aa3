/*
 * Turns a prefix folder into a usable system and answers which host folder each drive letter
 * stands for. The first EnsurePrefix writes the missing defaults, parses the settings file into
 * g_settings, makes the boot drive's folders and then runs the registered setup steps. Settings,
 * BootDrive and DriveRoot read that cached result, and Settings triggers the layout itself when
 * nothing is cached yet. Switching the prefix drops the cache, so the next call lays out the new
 * one.
 */
#include "dos/Prefix.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "dos/AtomicFile.h"
#include "dos/HostFile.h"
#include "dos/HostSettings.h"
#include "dos/PathMap.h"
#include "dos/Settings.h"
#include "ModuleStart.h"

namespace pm::dos {
namespace {

namespace fs = std::filesystem;

// Recursive because EnsurePrefix holds it while LayOut calls DriveRoot, and while setup steps call
// BootDrive, which lock it again on the same thread.
std::recursive_mutex g_mutex;
std::optional<SystemSettings> g_settings;
bool g_laidOut = false;

// A function-local static exists from its first use, so steps can be registered whatever the order
// in which modules start.
std::vector<void (*)()>& SetupSteps() {
    static std::vector<void (*)()> steps;
    return steps;
}

// The setup steps are kept on purpose: they have to run again for the next prefix.
void ResetPrefixState() {
    std::lock_guard lock(g_mutex);
    g_settings.reset();
    g_laidOut = false;
}

}  // namespace

void StartPrefix() { OnPrefixReset(&ResetPrefixState); }

namespace {

constexpr const char* kDefaultSettings =
    "# Settings of the OS/2 system in this prefix.\n"
    "# boot_drive: the drive the system starts from (a letter).\n"
    "# drive X: the host folder of drive X; a relative folder lies in the prefix.\n"
    "# A boot drive without a drive line is the folder drive_<letter> of the prefix.\n"
    "boot_drive = C\n"
    "drive C = drive_c\n"
    "drive Z = /\n";

constexpr const char* kDefaultConfigSys =
    "LIBPATH=.;C:\\OS2\\DLL;\r\n"
    "SET PATH=C:\\OS2;C:\\\r\n"
    "SET COMSPEC=C:\\OS2\\CMD.EXE\r\n";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Returns the letter in upper case, or 0 for anything but a single letter: "c" gives 'C', while
// "C:" and "" give 0.
char DriveLetter(std::string_view s) {
    if (s.size() == 1 && std::isalpha(static_cast<unsigned char>(s[0])))
        return static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return 0;
}

fs::path Canonical(const fs::path& p) {
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist, as drive folders may be made
    // only after the settings are parsed.
    auto c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

bool WriteIfMissing(const fs::path& file, std::string_view text, unsigned newMode = 0666) {
    std::error_code ec;
    if (fs::exists(file, ec)) return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (int err = WriteFileAtomic(file, {bytes, text.size()}, std::nullopt, newMode)) {
        std::fprintf(stderr, "pm: cannot write %s: %s\n", file.c_str(), std::strerror(err));
        return false;
    }
    return true;
}

bool MakeDirs(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "pm: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Where a folder of the boot drive lies, finding existing folders whatever
// their letter case.
fs::path BootFolder(const fs::path& root, std::string_view name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string stored = entry.path().filename().string();
        // The sizes are compared first because std::equal reads as many characters of name as
        // stored has.
        if (stored.size() == name.size() && std::equal(stored.begin(), stored.end(), name.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            }))
            return entry.path();
    }
    return root / std::string(name);
}

bool LayOut() {
    const fs::path prefix = PrefixDir();
    if (!MakeDirs(prefix)) return false;
    // The settings file may come to hold the lockup password's hash: it is
    // its owner's alone from the start.
    if (!WriteIfMissing(SettingsFile(), kDefaultSettings, 0600)) return false;
    std::string text, why;
    if (!ReadRegularFile(SettingsFile(), text, &why)) {
        std::fprintf(stderr, "pm: cannot read %s: %s\n", SettingsFile().c_str(), why.c_str());
        return false;
    }
    // Must be set before DriveRoot is called: with no settings cached, DriveRoot would go through
    // Settings and EnsurePrefix back into LayOut without end.
    g_settings = ParseSettings(prefix, text);
    const auto bootRoot = DriveRoot(g_settings->bootDrive);
    if (!bootRoot || !MakeDirs(*bootRoot)) return false;
    const fs::path os2 = BootFolder(*bootRoot, "OS2");
    if (!MakeDirs(os2) || !MakeDirs(BootFolder(os2, "BITMAP"))) return false;
    std::string configSys = kDefaultConfigSys;
    // Puts the real boot letter into each path: with boot drive D, "C:\OS2\DLL" becomes
    // "D:\OS2\DLL". Stepping two characters on ends the loop even when the letter stays C.
    for (size_t at = 0; (at = configSys.find("C:", at)) != std::string::npos; at += 2)
        configSys[at] = g_settings->bootDrive;
    return WriteIfMissing(BootFolder(*bootRoot, "CONFIG.SYS"), configSys);
}

}  // namespace

// The result holds at most one mapping per letter, sorted by letter, and always one for the boot
// drive. A line that cannot be used is reported and skipped.
SystemSettings ParseSettings(const fs::path& prefix, std::string_view text) {
    SystemSettings settings;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string_view l = Trim(line);
        if (l.empty() || l.front() == '#') continue;
        const auto eq = l.find('=');
        if (eq == std::string_view::npos) {
            std::fprintf(stderr, "pm: %s:%d: no '=' in \"%.*s\"; line ignored\n", SettingsFile().c_str(), lineNo,
                         static_cast<int>(l.size()), l.data());
            continue;
        }
        const std::string_view key = Trim(l.substr(0, eq));
        const std::string_view value = Trim(l.substr(eq + 1));
        if (key == "boot_drive" && DriveLetter(value)) {
            settings.bootDrive = DriveLetter(value);
        } else if (key.substr(0, 6) == "drive " && DriveLetter(Trim(key.substr(6))) && !value.empty()) {
            const char letter = DriveLetter(Trim(key.substr(6)));
            fs::path root(value);
            if (root.is_relative()) root = prefix / root;
            // A later line for the same letter replaces the earlier one.
            std::erase_if(settings.drives, [&](const DriveMapping& d) { return d.letter == letter; });
            settings.drives.push_back({letter, Canonical(root)});
        } else if (key == "lock_password_hash" || key == "screen") {
            // Read by the modules they belong to (the lockup screen, the display).
        } else {
            std::fprintf(stderr, "pm: %s:%d: unknown setting \"%.*s\"; line ignored\n", SettingsFile().c_str(), lineNo,
                         static_cast<int>(l.size()), l.data());
        }
    }
    // Checked after the loop, since boot_drive may stand below the drive lines. With "boot_drive =
    // D" and no line for drive D, D becomes the prefix's drive_d.
    const char boot = settings.bootDrive;
    if (std::none_of(settings.drives.begin(), settings.drives.end(), [&](auto& d) { return d.letter == boot; })) {
        const std::string folder = std::string("drive_") + static_cast<char>(std::tolower(boot));
        settings.drives.push_back({boot, Canonical(prefix / folder)});
    }
    std::sort(settings.drives.begin(), settings.drives.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    return settings;
}

fs::path SettingsFile() { return PrefixDir() / "pm.conf"; }

// Only success is remembered; after a failure the next call tries the whole layout again, which
// leaves existing files as they are.
bool EnsurePrefix() {
    std::lock_guard lock(g_mutex);
    if (g_laidOut) return true;
    if (!LayOut()) return false;
    // Set before the steps run, so a step that calls EnsurePrefix returns at once instead of
    // starting the steps over. A step must not register another one, as growing the vector would
    // invalidate the loop's iterators.
    g_laidOut = true;
    for (auto* step : SetupSteps()) step();
    return true;
}

// The start directory (an OS/2 path in "start_dir" / PM_START_DIR) becomes
// the working directory once the prefix is laid out, so that a program
// started from a menu or a launcher finds its relative paths in the
// system rather than wherever the launcher happened to be.
void EnterStartDirectory() {
    const std::string dir = HostSetting("start_dir");
    if (dir.empty()) return;
    fs::path host;
    std::error_code ec;
    // The comma expression changes directory only after the mapping succeeded, then tests ec.
    if (MapToHost(dir, host) != NO_ERROR || (fs::current_path(host, ec), ec)) {
        std::fprintf(stderr, "pm: start directory %s cannot be entered; staying in %s\n", dir.c_str(),
                     fs::current_path(ec).c_str());
    }
}

// A step added after the layout is done waits until a prefix is laid out again.
void AddPrefixSetupStep(void (*step)()) {
    std::lock_guard lock(g_mutex);
    SetupSteps().push_back(step);
}

// The reference points into g_settings and holds only until the prefix is reset.
const SystemSettings& Settings() {
    std::lock_guard lock(g_mutex);
    if (!g_settings) {
        // The second test keeps settings that LayOut had already parsed before a later part of it
        // failed.
        if (!EnsurePrefix() && !g_settings) {
            // The prefix cannot be laid out: the settings of a default system,
            // so that callers fail on the missing files instead of here.
            g_settings = ParseSettings(PrefixDir(), kDefaultSettings);
        }
    }
    return *g_settings;
}

char BootDrive() { return Settings().bootDrive; }

std::optional<fs::path> DriveRoot(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::lock_guard lock(g_mutex);
    const SystemSettings& settings = g_settings ? *g_settings : Settings();
    for (const auto& d : settings.drives)
        if (d.letter == letter) return d.hostRoot;
    return std::nullopt;
}

}  // namespace pm::dos
