// Telling each host desktop about a new picture, through the desktop's own
// documented tools (run as host processes with argument vectors, never
// through a shell) or, for plain X11, through Xlib.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HostPicture.h"

namespace pm::wp::host {

// Runs a program found on PATH with these arguments and waits for it.
// Returns its exit status (128 + the signal when killed), or -1 when it
// could not be started; its standard output goes to *out, its standard
// error to *err (either may be null).
int RunTool(const std::vector<std::string>& argv, std::string* out, std::string* err);

// Whether an executable of that name is on PATH.
bool OnPath(std::string_view name);

// file:// URI of an absolute path, bytes outside the unreserved set and '/'
// percent-encoded.
std::string FileUri(const std::filesystem::path& path);
// A GVariant text string literal ('...', with \ and ' escaped).
std::string GVariantString(std::string_view text);
// A JavaScript string literal ("...", with \, ", control characters and the
// line and paragraph separators escaped).
std::string JsString(std::string_view text);

// The per-desktop steps, each with the desktop's own name for the fit; each
// gives the first refusal in *error.
bool SetGnome(const std::filesystem::path& picture, HostFit fit, std::string* error);
bool SetCinnamon(const std::filesystem::path& picture, HostFit fit, std::string* error);
bool SetMate(const std::filesystem::path& picture, HostFit fit, std::string* error);
bool SetXfce(const std::filesystem::path& picture, HostFit fit, std::string* error);
bool SetKde(const std::filesystem::path& picture, HostFit fit, std::string* error);
bool SetSway(const std::filesystem::path& picture, HostFit fit, std::string* error);
// The root window from the decoded pels, laid out on each monitor; the
// picture is decoded here, no larger than the monitors need it. mark names
// the picture (file, stamp, fit): it is kept on the root window beside the
// pixmap, so that X11RootShows can tell the same picture later.
bool SetX11(HostPicture& picture, HostFit fit, const std::string& mark, std::string* error);

// Whether the root window shows the picture set with that mark, laid out
// for the screen as it is now: the root's _XROOTPMAP_ID is the pixmap that
// was set with it. Root properties end with the X server, so a new server
// (a new login) shows nothing of ours. False, with the reason in *error
// when there is one, when it cannot be told.
bool X11RootShows(const std::string& mark, std::string* error);

// The same made ahead, while the picture is still being installed: the
// root window's picture in a pixmap on the server, not shown yet (null,
// with the reason, when it cannot be made). Shown by ShowPreparedX11 unless
// the fit or the screen's monitors changed meanwhile (Stale: nothing was
// done). Dropping it frees the pixmap.
struct PreparedRoot;
struct PreparedRootDeleter {
    void operator()(PreparedRoot* prepared) const;
};
using PreparedX11 = std::unique_ptr<PreparedRoot, PreparedRootDeleter>;
PreparedX11 PrepareX11(HostPicture& picture, HostFit fit, std::string* error);
enum class PreparedShown { Shown, Stale, Failed };
PreparedShown ShowPreparedX11(PreparedX11 prepared, HostFit fit, const std::string& mark, std::string* error);

// The Plasma shell script that sets every desktop's picture.
std::string KdeScript(const std::filesystem::path& picture, HostFit fit);

}  // namespace pm::wp::host
