// The names the program built with the platform gives the system it runs on.
// The build passes them in (platform/CMakeLists.txt, from the top folder's
// CMakeLists.txt); the platform names no program of its own.
#pragma once

namespace pm::dos {

// The folder of the system's host files under the XDG base folders: its
// settings in ~/.config/<name>, its prefix in ~/.local/share/<name>, its
// desktop pictures for the host in ~/.cache/<name>.
const char* SystemFolderName();
// The title of the desktop object in a prefix the Workplace Shell sets up.
const char* DesktopTitle();
// The sample picture written first to \OS2\BITMAP\ of a new prefix: the one
// the program copies the pictures it chooses onto.
const char* FirstSampleName();

}  // namespace pm::dos
