// The user's own desktop follows the platform's: whenever the desktop
// object's background is updated, and at a lockup after which the picture
// file holds something new, the host desktop's picture (and its lock-screen
// picture, where it has one) becomes that picture.
//
// Host desktops cache pictures by path, so the host is always handed a new
// file: $XDG_CACHE_HOME/<system folder>/wallpaper-<n>.<ext>, one at a time, the
// previous one removed once the host has taken the new one. OS/2 bitmaps,
// which no host desktop reads, are written as PNG.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pm::wp {

enum class HostDesktop { Off, Gnome, Kde, Xfce, Cinnamon, Mate, Sway, X11 };

// The setting's name of a desktop ("gnome", ...; "off").
const char* HostDesktopName(HostDesktop desktop);

// The desktop that runs, as the session's environment tells it
// (XDG_CURRENT_DESKTOP, DESKTOP_SESSION, SWAYSOCK, DISPLAY, ...); Off, with
// the reason in *why, when none is recognised.
HostDesktop DetectHostDesktop(std::string* why);

// The desktop the setting host_desktop asks for: off, auto (detected) or a
// named one. Nothing when the setting names no desktop we know.
std::optional<HostDesktop> ChosenHostDesktop(std::string* why);

// Where the fresh copies go.
std::filesystem::path HostCacheDir();

// Gives the host desktop a fresh copy of a host picture file. False, with
// the reason in *error, when the picture cannot be converted or the host
// refuses; the host then keeps what it showed.
bool ShowOnHost(HostDesktop desktop, const std::filesystem::path& picture, std::string* error);

// Hook of the desktop object: its background was just updated to the
// picture at os2Path (empty: cleared, which the host is not told). Does
// nothing when host_desktop is off; a host failure is reported once on
// stderr and never fails the update.
void HostBackgroundChanged(std::string_view os2Path);

// Hook of the lockup, called on the lockup's thread as it begins. With
// host_desktop on, the background file is looked at again once the lockup's
// notices have been handled, and shown on the host when its content is new.
// With host_lock on, a lockup the host did not start asks the host to lock
// its session.
void HostLockupStarted();

}  // namespace pm::wp
