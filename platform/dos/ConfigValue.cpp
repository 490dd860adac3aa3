// pm.conf is small and written by hand or by tools between runs, so it is
// read whole on every call: a changed value shows without a restart.
#include "dos/ConfigValue.h"

#include <fstream>
#include <sstream>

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
    std::ifstream in(SettingsFile(), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(size_t(kMaxConfigBytes), '\0');
    in.read(text.data(), kMaxConfigBytes);
    text.resize(size_t(in.gcount()));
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
