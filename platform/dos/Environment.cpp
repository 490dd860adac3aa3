/*
 * Turns the prefix's CONFIG.SYS into the OS/2 environment and library path and answers queries
 * from the parsed result. The text is read at the first query and kept in g_env; a prefix reset,
 * for which StartEnvironment registers a hook, drops it so that the next query loads it again. The
 * query functions take g_mutex before they reach Env(), which does no locking itself.
 * ParseConfigSys works on its argument alone and needs no lock.
 */
#include "dos/Environment.h"

#include <cctype>
#include <deque>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>

#include "bsedos.h"
#include "dos/HostFile.h"
#include "dos/PathMap.h"
#include "dos/Prefix.h"
#include "dos/Settings.h"
#include "ModuleStart.h"

namespace pm::dos {
namespace {

std::mutex g_mutex;
std::optional<ConfigSys> g_env;

void ResetEnvironment() {
    std::lock_guard lock(g_mutex);
    g_env.reset();
}

}  // namespace

void StartEnvironment() { OnPrefixReset(&ResetEnvironment); }

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// "SET" or "LIBPATH" at the start of a line, in any letter case.
bool StartsWithWord(std::string_view line, std::string_view word) {
    return line.size() >= word.size() && SameName(line.substr(0, word.size()), word);
}

ConfigSys Load() {
    EnsurePrefix();
    std::filesystem::path file;
    const std::string os2 = std::string(1, BootDrive()) + ":\\CONFIG.SYS";
    if (MapToHost(os2, file) != NO_ERROR) return {};
    std::string text, why;
    // An absent CONFIG.SYS passes without a message. symlink_status does not follow links, so a
    // dangling link still counts as present and is reported.
    if (!ReadRegularFile(file, text, &why) && std::filesystem::exists(std::filesystem::symlink_status(file)))
        std::fprintf(stderr, "pm: %s is not read: %s\n", file.c_str(), why.c_str());
    return ParseConfigSys(text);
}

// The caller must hold g_mutex. An empty result is cached like a full one, so a failed load is not
// tried again until a reset.
ConfigSys& Env() {
    if (!g_env) g_env = Load();
    return *g_env;
}

}  // namespace

ConfigSys ParseConfigSys(std::string_view text) {
    ConfigSys env;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::string_view l = Trim(line);
        // The size test keeps l[3] in range, and the space test keeps a word such as SETTINGS from
        // passing as SET.
        if (StartsWithWord(l, "SET") && l.size() > 3 && std::isspace(static_cast<unsigned char>(l[3]))) {
            l = Trim(l.substr(3));
            const auto eq = l.find('=');
            if (eq == std::string_view::npos || eq == 0) continue;
            std::string name(Trim(l.substr(0, eq)));
            std::string value(l.substr(eq + 1));
            bool replaced = false;
            for (auto& v : env.vars)
                if (v.first == name) {
                    v.second = value;  // a later SET of the same name wins
                    replaced = true;
                }
            if (!replaced) env.vars.emplace_back(std::move(name), std::move(value));
        } else if (StartsWithWord(l, "LIBPATH")) {
            std::string_view rest = Trim(l.substr(7));
            if (rest.empty() || rest.front() != '=') continue;
            rest.remove_prefix(1);
            env.libPath.clear();
            while (!rest.empty()) {
                const auto semi = rest.find(';');
                // Without a further semicolon the count is npos and substr takes all that is left.
                // Empty entries are dropped, so "A;;B;" gives A and B.
                const std::string_view dir = Trim(rest.substr(0, semi));
                if (!dir.empty()) env.libPath.emplace_back(dir);
                if (semi == std::string_view::npos) break;
                rest.remove_prefix(semi + 1);
            }
        }
    }
    return env;
}

std::vector<std::pair<std::string, std::string>> EnvironmentVariables() {
    std::lock_guard lock(g_mutex);
    const auto& vars = Env().vars;
    return {vars.begin(), vars.end()};
}

std::string EnvironmentBlock() {
    std::string block;
    // EnvironmentVariables locks g_mutex itself, so it must not be held here. A single variable
    // A=1 becomes "A=1", its zero, and the zero that ends the block.
    for (const auto& [name, value] : EnvironmentVariables()) {
        block += name;
        block += '=';
        block += value;
        block += '\0';
    }
    block += '\0';
    return block;
}

const char* ScanEnvironment(const std::string& name) {
    std::lock_guard lock(g_mutex);
    for (const auto& v : Env().vars)
        if (v.first == name) return v.second.c_str();
    return nullptr;
}

std::vector<std::string> LibPath() {
    std::lock_guard lock(g_mutex);
    return Env().libPath;
}

}  // namespace pm::dos

PMAPI APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue) {
    if (!pszName || !ppszValue) return ERROR_INVALID_PARAMETER;
    const char* value = pm::dos::ScanEnvironment(pszName);
    if (!value) return ERROR_ENVVAR_NOT_FOUND;
    *ppszValue = value;
    return NO_ERROR;
}
