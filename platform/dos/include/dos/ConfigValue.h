// Reading one setting of the prefix's pm.conf by its key, for modules whose
// settings the base services do not interpret themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pm::dos {

// The value of the last "key = value" line for the key in the prefix's
// pm.conf (both sides trimmed), read anew on every call; nothing when the
// file or the key is missing. Comment lines ("#") are skipped.
std::optional<std::string> ConfigValue(std::string_view key);

// The same, from the text of a pm.conf.
std::optional<std::string> ConfigValueIn(std::string_view text, std::string_view key);

}  // namespace pm::dos
