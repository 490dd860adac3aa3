// pm.conf is small and written by hand or by tools between runs, so it is
// read whole on every call: a changed value shows without a restart.
#include "dos/ConfigValue.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "dos/HostFile.h"
#include "dos/Prefix.h"

namespace pm::dos {

namespace {

constexpr std::streamsize kMaxConfigBytes = 1 << 20;

std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> ConfigValue(std::string_view key) {
    std::string text;
    if (!ReadRegularFile(SettingsFile(), text)) return std::nullopt;
    text.resize(std::min(text.size(), size_t(kMaxConfigBytes)));
    return ConfigValueIn(text, key);
}

std::optional<std::string> ConfigValueIn(std::string_view text, std::string_view key) {
    std::optional<std::string> found;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        const std::string_view l = Trimmed(line);
        if (l.empty() || l.front() == '#') continue;
        const auto eq = l.find('=');
        if (eq != std::string_view::npos && Trimmed(l.substr(0, eq)) == key)
            found = std::string(Trimmed(l.substr(eq + 1)));
    }
    return found;
}

}  // namespace pm::dos
