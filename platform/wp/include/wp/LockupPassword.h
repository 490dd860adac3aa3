// The lockup password. Only a salted hash is stored, never the password:
// the line "lock_password_hash = <hash>" in the prefix's pm.conf, or the
// environment's PM_LOCK_HASH, which wins when set (set empty, it means no
// password). The hash is a crypt(3) string of libxcrypt: yescrypt
// ("$y$...") when made here; SHA-512 ("$6$...") and the other "$id$"
// methods that libxcrypt checks are accepted too, the old DES form is not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pm::wp {

inline constexpr char kLockHashKey[] = "lock_password_hash";
inline constexpr char kLockHashVariable[] = "PM_LOCK_HASH";

// The stored hash, read anew on every call; nothing when the lockup has no
// password.
std::optional<std::string> LockPasswordHash();

// A new salted yescrypt hash of the password (the salt from the host's
// random source); empty, with the reason in *error, when none can be made.
std::string HashPassword(std::string_view password, std::string* error);

// Whether the password hashes to the stored hash. A hash that libxcrypt
// cannot read matches no password.
bool PasswordMatches(std::string_view password, const std::string& hash);

// Whether the hash is one that libxcrypt reads.
bool HashIsUsable(const std::string& hash);

// Puts "lock_password_hash = <hash>" into a pm.conf in place of the
// previous such lines (added at the end when there was none), keeping every
// other line; an empty hash removes the line. The file is replaced
// atomically. False with the reason in *error.
bool StoreLockHash(const std::filesystem::path& conf, const std::string& hash, std::string* error);

}  // namespace pm::wp
