// The user's own desktop follows the platform's: whenever the desktop
// object's background is updated, and at a lockup after which the picture
// file holds something new, the host desktop's picture (and its lock-screen
// picture, where it has one) becomes that picture.
//
// Host desktops cache pictures by path, so the host is always handed a new
// file: $XDG_CACHE_HOME/<system folder>/wallpaper-<n>.<ext>, one at a time, the
// previous one removed once the host has taken the new one: the picture's
// own file where the desktop reads its format, else a PNG. Plain X11 gets
// no file: its root window is made from the decoded pels.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "HostPicture.h"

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

// Whether the host desktop was last given that file (its host path).
bool HostWasGiven(const std::filesystem::path& file);

// Shows a host picture file on the host desktop, laid out as fit says, on
// the calling thread. False, with the reason in *error, when the picture
// cannot be decoded or the host refuses; the host then keeps what it
// showed.
bool ShowOnHost(HostDesktop desktop, const std::filesystem::path& picture, host::HostFit fit, std::string* error);

// Hook of the desktop object: its background was just updated to the
// picture at os2Path (empty: cleared, which the host is not told). Does
// nothing when host_desktop is off; otherwise the picture is handed to the
// host off the calling thread (HostHandOver.h), and a host failure is
// reported once on stderr and never fails the update.
void HostBackgroundChanged(std::string_view os2Path);

// Hook of the desktop's start: it shows its first picture, from os2Path.
// On plain X11, whose root loses its picture with the X server, the picture
// is handed to the root off the calling thread unless the root shows it
// already; the other desktops keep theirs and are not told.
void HostDesktopStarted(std::string_view os2Path);

// Hook of the lockup, called on the lockup's thread as it begins. With
// host_desktop on, the background file is looked at again once the lockup's
// notices have been handled, and handed to the host when it was replaced or
// written since the host was last given it.
// With host_lock on, a lockup the host did not start asks the host to lock
// its session.
void HostLockupStarted();

}  // namespace pm::wp
