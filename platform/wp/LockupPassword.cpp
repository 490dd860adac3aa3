// Password hashes through libxcrypt's crypt_rn. yescrypt is the method new
// hashes get: memory-hard, salted, and the one Debian uses for its own
// passwords, from a library every Debian system has (libcrypt), so no new
// dependency is needed. The hash string names its method, cost and salt.
#include "wp/LockupPassword.h"

#include <crypt.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "dos/AtomicFile.h"
#include "dos/ConfigValue.h"
#include "dos/HostFile.h"
#include "dos/HostSettings.h"

namespace pm::wp {

namespace {

// crypt_rn's output for a hash it cannot read starts with '*'.
bool Failed(const char* result) { return result == nullptr || result[0] == '*'; }

// Compares without stopping at the first difference.
bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A password may not hold a zero byte: crypt stops there.
bool Hashable(std::string_view password) { return password.find('\0') == std::string_view::npos; }

std::string KeyOfLine(const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return {};
    std::string key = line.substr(0, eq);
    const auto first = key.find_first_not_of(" \t");
    const auto last = key.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : key.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> LockPasswordHash() {
    // The environment, else the user's settings file, else the prefix's pm.conf.
    std::string hash;
    if (const char* env = std::getenv(kLockHashVariable))
        hash = env;
    else if (hash = dos::HostSetting("lock_password_hash"); hash.empty())
        if (std::optional<std::string> value = dos::ConfigValue(kLockHashKey)) hash = *value;
    if (hash.empty()) return std::nullopt;
    return hash;
}

std::string HashPassword(std::string_view password, std::string* error) {
    if (!Hashable(password)) {
        *error = "a password may not hold a zero byte";
        return {};
    }
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting)) {
        *error = std::string("no salt: ") + std::strerror(errno);
        return {};
    }
    auto data = std::make_unique<crypt_data>();
    const std::string pw(password);
    const char* result = crypt_rn(pw.c_str(), setting, data.get(), sizeof *data);
    if (Failed(result)) {
        *error = std::string("cannot hash: ") + std::strerror(errno);
        return {};
    }
    return result;
}

bool HashIsUsable(const std::string& hash) {
    // Only the methods that name themselves ("$id$..."): the old DES form
    // takes any two characters as a salt, so any word would pass as a hash.
    if (hash.size() < 4 || hash[0] != '$') return false;
    auto data = std::make_unique<crypt_data>();
    const char* result = crypt_rn("", hash.c_str(), data.get(), sizeof *data);
    return !Failed(result);
}

bool PasswordMatches(std::string_view password, const std::string& hash) {
    if (!Hashable(password) || !HashIsUsable(hash)) return false;
    auto data = std::make_unique<crypt_data>();
    const std::string pw(password);
    const char* result = crypt_rn(pw.c_str(), hash.c_str(), data.get(), sizeof *data);
    return !Failed(result) && SameBytes(result, hash);
}

bool StoreLockHash(const std::filesystem::path& conf, const std::string& hash, std::string* error) {
    if (hash.find_first_of("\r\n") != std::string::npos) {
        *error = "a hash is one line";
        return false;
    }
    std::string text, why;
    if (!dos::ReadRegularFile(conf, text, &why) && std::filesystem::exists(std::filesystem::symlink_status(conf))) {
        *error = conf.string() + " cannot be read: " + why;
        return false;
    }
    std::string out;
    std::istringstream lines(text);
    std::string line;
    bool placed = false;
    while (std::getline(lines, line)) {
        if (KeyOfLine(line) == kLockHashKey) {
            if (!placed && !hash.empty()) out += std::string(kLockHashKey) + " = " + hash + "\n";
            placed = true;
            continue;
        }
        out += line + "\n";
    }
    if (!placed && !hash.empty()) out += std::string(kLockHashKey) + " = " + hash + "\n";
    // The hash is its owner's alone: a new file is made 0600, a rewrite keeps
    // the file's mode and owner, and a file that others may read loses that
    // right when a hash goes into it.
    std::optional<unsigned> mode;
    struct stat st {};
    if (!hash.empty() && ::stat(conf.c_str(), &st) == 0 && (st.st_mode & 077) != 0) mode = unsigned(st.st_mode & 07700);
    const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
    if (int rc = dos::WriteFileAtomic(conf, std::span<const uint8_t>(bytes, out.size()), mode, 0600)) {
        *error = conf.string() + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

}  // namespace pm::wp
