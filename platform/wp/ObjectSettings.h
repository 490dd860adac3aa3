// The settings that objects keep from one start of the shell to the next,
// in the user profile: application "PM_Workplace:ObjectSettings", one key
// per object id ("<WP_DESKTOP>"), whose value is a setup string of the
// object's kept settings (KEY=value pairs separated by ';') with its zero.
// A pair whose key this shell does not use is kept as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::wp {

inline constexpr char kObjectSettingsApp[] = "PM_Workplace:ObjectSettings";

struct SetupPair {
    std::string_view key;
    std::string_view value;  // empty when the item has no '='
    bool hasValue = false;
};

// The pairs of a setup string in their order; empty items are skipped.
std::vector<SetupPair> SplitSetup(std::string_view setup);

// Whether two setup keys are the same key (letter case does not count).
bool SameSetupKey(std::string_view a, std::string_view b);

// The value kept under key for the object, read from the profile now;
// nothing when the object keeps no such setting.
std::optional<std::string> QueryObjectSetting(std::string_view objectId, std::string_view key);

// Keeps value under key for the object in place of an earlier value, or
// drops the key when value is nothing; the object's other pairs stay as
// they are. Nothing is written when the kept settings would not change.
// False, with the reason in *error, when the profile cannot be written; the
// profile then holds what it held.
bool StoreObjectSetting(std::string_view objectId, std::string_view key, const std::optional<std::string>& value,
                        std::string* error);

}  // namespace pm::wp
