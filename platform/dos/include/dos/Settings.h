// Settings of the platform taken from the host environment, read once with
// defaults: where the system prefix is, which display to use, and the
// automation script to run.
#pragma once

#include <filesystem>
#include <string>

namespace pm::dos {

// PM_PREFIX, else $XDG_DATA_HOME/<system folder>, else ~/.local/share/<system folder>
// (the folder's name is the build's, dos/SystemNames.h).
std::filesystem::path PrefixDir();

// PM_DISPLAY (or "display" in the settings file) when set; unset, "x11"
// (the X11 window) when DISPLAY is set, else "wayland" when WAYLAND_DISPLAY
// is, else "headless".
std::string DisplayName();

// Whether the user named the display, so a window that cannot open is an
// error rather than a reason to fall back to the headless display.
bool DisplayChosenByUser();

// DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool HostDisplayPresent();

// PM_SCRIPT: path of an automation script, empty when none.
std::string ScriptPath();

// Points the platform at another prefix (an empty path goes back to the
// environment's) and forgets every cached fact about the old one: its
// settings, drives, environment and open system profiles.
void SetPrefixForTesting(const std::filesystem::path& prefix);

// Called (in registration order) whenever SetPrefixForTesting switches the
// prefix, so that modules drop what they cached from the old one.
void OnPrefixReset(void (*reset)());

}  // namespace pm::dos
