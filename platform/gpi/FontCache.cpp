// The remembered answer is a small text file: a version line, the family,
// the stamp of the configuration, the font's path, its face index and the
// stamp of the font file. Any line that does not match what the host shows
// now sends the lookup back to fontconfig; a damaged file is simply
// replaced, atomically. The record is read only when it is a regular file:
// anything else at its path (a FIFO nobody writes) would hold the start.
#include "FontCache.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "dos/AtomicFile.h"
#include "dos/HostFile.h"
#include "dos/Settings.h"

namespace pm::gpi {
namespace {

constexpr char kVersion[] = "pm system font 1";

// Size and times of a path, or "-" when it does not exist.
std::string StampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return "-";
    std::ostringstream out;
    out << st.st_size << ':' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ':' << st.st_ctim.tv_sec << '.'
        << st.st_ctim.tv_nsec << ':' << st.st_ino;
    return out.str();
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// What fontconfig's answer depends on besides the font file: its settings
// in the environment, its configuration files and folders, and the folders
// fonts are installed into (a folder's times change when a file or folder
// is added to it or taken out).
std::string ConfigurationStamp() {
    const std::string home = Env("HOME");
    const std::string xdgConfig = Env("XDG_CONFIG_HOME").empty() ? home + "/.config" : Env("XDG_CONFIG_HOME");
    const std::string xdgData = Env("XDG_DATA_HOME").empty() ? home + "/.local/share" : Env("XDG_DATA_HOME");
    const std::vector<std::string> paths = {
        Env("FONTCONFIG_FILE").empty() ? "/etc/fonts/fonts.conf" : Env("FONTCONFIG_FILE"),
        "/etc/fonts/conf.d",
        "/etc/fonts/local.conf",
        xdgConfig + "/fontconfig",
        xdgConfig + "/fontconfig/fonts.conf",
        xdgConfig + "/fontconfig/conf.d",
        home + "/.fonts.conf",
        "/usr/share/fonts",
        "/usr/local/share/fonts",
        xdgData + "/fonts",
        home + "/.fonts",
    };
    std::string stamp = "FONTCONFIG_FILE=" + Env("FONTCONFIG_FILE") + ";FONTCONFIG_PATH=" + Env("FONTCONFIG_PATH");
    for (const std::string& path : paths) stamp += ";" + StampOf(path);
    return stamp;
}

std::filesystem::path CacheFile() { return dos::PrefixDir() / "cache" / "system-font"; }

}  // namespace

FontFile CachedFontFile(const std::string& family, FontFile (*lookup)(const std::string& family)) {
    const std::string configuration = ConfigurationStamp();
    const std::filesystem::path cache = CacheFile();
    if (std::string record; dos::ReadRegularFile(cache, record)) {
        std::istringstream in(record);
        std::string version, cachedFamily, cachedConfiguration, path, index, fileStamp;
        if (std::getline(in, version) && std::getline(in, cachedFamily) && std::getline(in, cachedConfiguration) &&
            std::getline(in, path) && std::getline(in, index) && std::getline(in, fileStamp) && version == kVersion &&
            cachedFamily == family && cachedConfiguration == configuration && !path.empty() &&
            fileStamp == StampOf(path) && !index.empty() &&
            index.find_first_not_of("0123456789") == std::string::npos && index.size() < 6)
            return FontFile{path, std::atoi(index.c_str())};
    }
    const FontFile found = lookup(family);
    // Remembered only where the prefix is: the font is looked up before the
    // prefix is laid out when a program starts on a new one.
    std::error_code ec;
    if (std::filesystem::is_directory(dos::PrefixDir(), ec) && family.find('\n') == std::string::npos &&
        found.path.find('\n') == std::string::npos) {
        std::filesystem::create_directories(cache.parent_path(), ec);
        const std::string text = std::string(kVersion) + "\n" + family + "\n" + configuration + "\n" + found.path +
                                 "\n" + std::to_string(found.index) + "\n" + StampOf(found.path) + "\n";
        dos::WriteFileAtomic(cache, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
    return found;
}

}  // namespace pm::gpi
