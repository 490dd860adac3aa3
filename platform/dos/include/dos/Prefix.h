// The system prefix: the host folder that holds the OS/2 system. Its settings
// file pm.conf names the boot drive and the host folder of every drive; the
// boot drive is a folder in the prefix, and Z: is the host's root unless the
// settings say otherwise, so that every host file has an OS/2 path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::dos {

struct DriveMapping {
    char letter = 0;                 // 'A'..'Z'
    std::filesystem::path hostRoot;  // absolute, canonical where it exists
};

struct SystemSettings {
    char bootDrive = 'C';
    std::vector<DriveMapping> drives;  // sorted by letter
};

// The settings file of the prefix.
std::filesystem::path SettingsFile();

// The settings a settings file's text gives; relative drive folders lie in
// prefix. A line that is no setting is reported on stderr and skipped.
SystemSettings ParseSettings(const std::filesystem::path& prefix, std::string_view text);

// Lays the prefix out when it is not yet laid out: the settings file, the
// boot drive's folder with \OS2\ and \OS2\BITMAP\, and a CONFIG.SYS in the
// boot drive's root. Idempotent; later calls do nothing. Then runs the setup
// steps registered with AddPrefixSetupStep, once per prefix and process.
// Returns false (with a message on stderr) when the layout cannot be made.
bool EnsurePrefix();

// Makes the start directory ("start_dir" in the settings file, or
// PM_START_DIR, an OS/2 path such as C:\OS2\BITMAP) the working directory.
// WinInitialize calls it once the prefix is laid out, so it applies to PM
// programs only: the system's command-line programs keep the folder they
// were started in. Unset, nothing changes.
void EnterStartDirectory();

// Steps that other modules add to the layout (for example the seeding of the
// system profiles). Each must be idempotent: it runs once per prefix in every
// process, whether the prefix is new or not.
void AddPrefixSetupStep(void (*step)());

// The settings, read (after EnsurePrefix) once per prefix.
const SystemSettings& Settings();

char BootDrive();
std::optional<std::filesystem::path> DriveRoot(char letter);

}  // namespace pm::dos
