// The host desktops' tools. Each step names the tool and the host's answer
// when it is refused, so the one line on stderr says what went wrong.
#include "HostTools.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace pm::wp::host {

namespace {

// Reads both pipes until the child closes them, so that neither fills up
// while the other is waited on.
void Drain(int fdOut, int fdErr, std::string* out, std::string* err) {
    pollfd fds[2] = {{fdOut, POLLIN, 0}, {fdErr, POLLIN, 0}};
    std::string* sinks[2] = {out, err};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                if (sinks[i]) sinks[i]->append(buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

std::string FirstLine(std::string text) {
    if (size_t nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    return text;
}

// Runs a step; a refusal becomes "tool: its first line of complaint".
bool Step(const std::vector<std::string>& argv, std::string* error, std::string* out = nullptr) {
    std::string err;
    int status = RunTool(argv, out, &err);
    if (status == 0) return true;
    if (status < 0)
        *error = argv[0] + " cannot be run: " + err;
    else
        *error = argv[0] + " " + (argv.size() > 1 ? argv[1] + " " : "") + "failed (status " + std::to_string(status) +
                 ")" + (err.empty() ? "" : ": " + FirstLine(err));
    return false;
}

std::string FirstOnPath(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (OnPath(name)) return name;
    return {};
}

}  // namespace

int RunTool(const std::vector<std::string>& argv, std::string* out, std::string* err) {
    if (argv.empty()) return -1;
    int pOut[2], pErr[2];
    if (::pipe2(pOut, O_CLOEXEC) != 0) return -1;
    if (::pipe2(pErr, O_CLOEXEC) != 0) {
        ::close(pOut[0]);
        ::close(pOut[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pOut[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pErr[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pOut[1]);
    ::close(pErr[1]);
    if (rc != 0) {
        ::close(pOut[0]);
        ::close(pErr[0]);
        if (err) *err = std::strerror(rc);
        return -1;
    }
    Drain(pOut[0], pErr[0], out, err);
    ::close(pOut[0]);
    ::close(pErr[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool OnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + std::string(name);
        if (::access(file.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        dirs.remove_prefix(colon + 1);
    }
}

std::string FileUri(const std::filesystem::path& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::string GVariantString(std::string_view text) {
    std::string s = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') s += '\\';
        s += c;
    }
    return s + "'";
}

std::string JsString(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string s = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            s += "\\u00";
            s += kHex[c >> 4];
            s += kHex[c & 15];
        } else if (c == 0xE2 && i + 2 < text.size() && uint8_t(text[i + 1]) == 0x80 &&
                   (uint8_t(text[i + 2]) == 0xA8 || uint8_t(text[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line inside a script's string.
            s += uint8_t(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            s += char(c);
        }
    }
    return s + "\"";
}

namespace {

// The fit as each desktop names it, in HostFit's order: GNOME's (and
// Cinnamon's and MATE's) picture-options, Plasma's FillMode (Qt's fill modes:
// crop 2, fit 1, stretch 0, pad 6, tile 3), XFCE's image-style, sway's
// background mode and swww's resize (which has no stretch or tile).
struct FitNames {
    const char* gnome;
    int kde;
    int xfce;
    const char* sway;
    const char* swww;
};
// clang-format off
constexpr FitNames kFitNames[] = {
    {"zoom",      2, 5, "fill",    "crop"},
    {"scaled",    1, 4, "fit",     "fit"},
    {"stretched", 0, 3, "stretch", "crop"},
    {"centered",  6, 1, "center",  "no"},
    {"wallpaper", 3, 2, "tile",    "no"},
};
// clang-format on
const FitNames& NamesOf(HostFit fit) { return kFitNames[size_t(fit)]; }

bool GsettingsPicture(const char* schema, const char* key, const std::string& value, HostFit fit, std::string* error) {
    return Step({"gsettings", "set", schema, key, value}, error) &&
           Step({"gsettings", "set", schema, "picture-options", GVariantString(NamesOf(fit).gnome)}, error);
}

}  // namespace

bool SetGnome(const std::filesystem::path& picture, HostFit fit, std::string* error) {
    const std::string uri = GVariantString(FileUri(picture));
    if (!GsettingsPicture("org.gnome.desktop.background", "picture-uri", uri, fit, error)) return false;
    // Older schemas have no dark variant; the light one then serves both.
    std::string dark;
    if (RunTool({"gsettings", "writable", "org.gnome.desktop.background", "picture-uri-dark"}, &dark, nullptr) == 0 &&
        !Step({"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri}, error))
        return false;
    return GsettingsPicture("org.gnome.desktop.screensaver", "picture-uri", uri, fit, error);
}

bool SetCinnamon(const std::filesystem::path& picture, HostFit fit, std::string* error) {
    return GsettingsPicture("org.cinnamon.desktop.background", "picture-uri", GVariantString(FileUri(picture)), fit,
                            error);
}

bool SetMate(const std::filesystem::path& picture, HostFit fit, std::string* error) {
    return GsettingsPicture("org.mate.background", "picture-filename", GVariantString(picture.string()), fit, error);
}

bool SetXfce(const std::filesystem::path& picture, HostFit fit, std::string* error) {
    // Every monitor and workspace has a backdrop of its own: all of their
    // last-image properties are set. A desktop that has none yet gets the
    // first monitor's.
    std::string list;
    if (!Step({"xfconf-query", "-c", "xfce4-desktop", "-l"}, error, &list)) {
        // An empty channel is not an error: it has no properties yet.
        if (error->find("does not exist") == std::string::npos && error->find("Channel") == std::string::npos)
            return false;
        list.clear();
    }
    std::vector<std::string> properties;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        const std::string suffix = "/last-image";
        if (line.rfind("/backdrop/", 0) == 0 && line.size() > suffix.size() &&
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            properties.push_back(line);
    }
    const bool fresh = properties.empty();
    if (fresh) properties.push_back("/backdrop/screen0/monitor0/workspace0/last-image");
    // Each backdrop's style sits beside its picture.
    const std::string style = std::to_string(NamesOf(fit).xfce);
    for (const std::string& property : properties) {
        const std::string styleProperty = property.substr(0, property.rfind('/')) + "/image-style";
        std::vector<std::string> image = {"xfconf-query", "-c", "xfce4-desktop", "-p", property};
        if (fresh) image.insert(image.end(), {"-n", "-t", "string"});
        image.insert(image.end(), {"-s", picture.string()});
        if (!Step(image, error) ||
            !Step({"xfconf-query", "-c", "xfce4-desktop", "-p", styleProperty, "-n", "-t", "int", "-s", style}, error))
            return false;
    }
    return true;
}

std::string KdeScript(const std::filesystem::path& picture, HostFit fit) {
    return "var all = desktops();\n"
           "for (var i = 0; i < all.length; i++) {\n"
           "    var d = all[i];\n"
           "    d.wallpaperPlugin = \"org.kde.image\";\n"
           "    d.currentConfigGroup = Array(\"Wallpaper\", \"org.kde.image\", \"General\");\n"
           "    d.writeConfig(\"Image\", " +
           JsString("file://" + picture.string()) +
           ");\n"
           "    d.writeConfig(\"FillMode\", " +
           std::to_string(NamesOf(fit).kde) +
           ");\n"
           "}\n";
}

bool SetKde(const std::filesystem::path& picture, HostFit fit, std::string* error) {
    const std::string script = KdeScript(picture, fit);
    bool shown = false;
    if (std::string qdbus = FirstOnPath({"qdbus6", "qdbus-qt6", "qdbus-qt5", "qdbus"}); !qdbus.empty())
        shown =
            Step({qdbus, "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript", script}, error);
    else if (OnPath("dbus-send"))
        shown = Step({"dbus-send", "--session", "--type=method_call", "--print-reply", "--dest=org.kde.plasmashell",
                      "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript", "string:" + script},
                     error);
    else if (OnPath("gdbus"))
        shown = Step({"gdbus", "call", "--session", "--dest", "org.kde.plasmashell", "--object-path", "/PlasmaShell",
                      "--method", "org.kde.PlasmaShell.evaluateScript", GVariantString(script)},
                     error);
    else
        *error = "none of qdbus, dbus-send and gdbus is installed to reach the Plasma shell";
    if (!shown) return false;
    // The lock screen keeps its picture in its own configuration.
    std::string kwrite = FirstOnPath({"kwriteconfig6", "kwriteconfig5"});
    if (kwrite.empty()) {
        *error = "neither kwriteconfig6 nor kwriteconfig5 is installed to set the lock screen's picture";
        return false;
    }
    return Step(
               {kwrite, "--file", "kscreenlockerrc", "--group", "Greeter", "--key", "WallpaperPlugin", "org.kde.image"},
               error) &&
           Step({kwrite, "--file", "kscreenlockerrc", "--group", "Greeter", "--group", "Wallpaper", "--group",
                 "org.kde.image", "--group", "General", "--key", "Image", "file://" + picture.string()},
                error);
}

bool SetSway(const std::filesystem::path& picture, HostFit fit, std::string* error) {
    // swww answers "query" only while its daemon runs; else the compositor
    // draws the background itself (through swaybg).
    if (OnPath("swww") && RunTool({"swww", "query"}, nullptr, nullptr) == 0)
        return Step({"swww", "img", "--resize", NamesOf(fit).swww, picture.string()}, error);
    if (!OnPath("swaymsg")) {
        *error = "neither a running swww nor swaymsg is there to set the compositor's background";
        return false;
    }
    // swaymsg joins its arguments into one command line. The compositor
    // splits it into commands at ';' and ',' and into words at blanks,
    // replaces $name by its variables, takes quotes and backslashes away,
    // and passes the path through the shell's word expansion, which runs
    // `...` and $(...). No quoting survives all of that, so it is handed
    // only an absolute path of letters, digits and / . _ - (the copy's own
    // name is ours and plain), which reads as that path at every stage.
    const std::string path = picture.string();
    const auto odd = std::find_if(path.begin(), path.end(), [](char c) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '.' || c == '_' || c == '-';
        return !plain;
    });
    if (path.empty() || path[0] != '/' || odd != path.end()) {
        *error = "sway would read the picture's path " + path + " as more than a path" +
                 (odd != path.end() ? std::string(" (it holds '") + *odd + "')" : std::string(" (it is relative)")) +
                 "; give XDG_CACHE_HOME a path of letters, digits and / . _ -";
        return false;
    }
    return Step({"swaymsg", "output", "*", "bg", path, NamesOf(fit).sway}, error);
}

}  // namespace pm::wp::host
