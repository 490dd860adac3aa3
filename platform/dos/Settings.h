// Settings of the platform taken from the host environment, read once with
// defaults: where the system prefix is, which display to use, and the
// automation script to run.
#pragma once

#include <filesystem>
#include <string>

namespace pm::dos {

// PM_PREFIX, else $XDG_DATA_HOME/tamrind-pm, else ~/.local/share/tamrind-pm.
std::filesystem::path PrefixDir();

// PM_DISPLAY: "headless" unless set ("sdl" for a host window).
std::string DisplayName();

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
