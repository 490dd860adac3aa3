// The platform's settings on the user's own machine: one file,
// $XDG_CONFIG_HOME/<system folder>/settings.conf (~/.config when
// XDG_CONFIG_HOME is unset; the folder is named by the build,
// dos/SystemNames.h), of "key = value" lines and "#" comments. Each key has an
// environment variable that overrides the file.
//
//   key                  environment        values
//   prefix               PM_PREFIX          folder of the system prefix
//   display              PM_DISPLAY         headless, x11 (or sdl), wayland
//   screen               PM_SCREEN          screen size, e.g. 1024x768
//   host_desktop         PM_HOST_DESKTOP    off (default), auto, gnome, kde,
//                                           xfce, cinnamon, mate, sway, x11
//   host_fit             PM_HOST_FIT        fill (default), fit, stretch,
//                                           center, tile
//   host_lock            PM_HOST_LOCK       off (default), on
//   lock_password_hash   PM_LOCK_HASH       the lockup password's hash
//   start_dir            PM_START_DIR       OS/2 folder to start in, e.g.
//                                           C:\OS2\BITMAP
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pm::dos {

// The value of a setting: its environment variable when that is set (even
// to an empty value), else the file's last line for the key, else empty.
// The file is read anew on every call, so a change shows without a restart.
// A key that is not in the table above prints "pm: host setting KEY is not
// known" and gives empty.
std::string HostSetting(const char* key);

// The last value of key in the text of a settings file; false when no line
// gives it. The numbers of lines that are not "key = value" go to badLines.
bool FindHostSetting(std::string_view text, std::string_view key, std::string* value, std::vector<int>* badLines);

// Where the settings file is.
std::filesystem::path HostSettingsFile();

// An XDG base directory: the variable's value when it is an absolute path,
// else ~/<fallback> (XDG_CONFIG_HOME and ".config", XDG_CACHE_HOME and
// ".cache").
std::filesystem::path XdgBaseDir(const char* variable, const char* fallback);

// Writes a line to stderr the first time it comes, so that something the
// host keeps refusing is told once, not at every attempt.
void ReportOnce(const std::string& line);

}  // namespace pm::dos
