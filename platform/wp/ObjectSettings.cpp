// Objects' kept settings in the user profile. Each change is a read of the
// key, the pair replaced or dropped, and one write of the key, so the pairs
// of other keys and other objects are never touched.
#include "ObjectSettings.h"

#include <strings.h>

#include <algorithm>

#include "pmshl.h"

namespace pm::wp {

namespace {

// The kept setup string of an object as stored, up to its zero; nothing
// when the key is missing or cannot be read.
std::optional<std::string> ReadKept(const std::string& objectId) {
    ULONG cb = 0;
    if (!PrfQueryProfileSize(HINI_USERPROFILE, kObjectSettingsApp, objectId.c_str(), &cb)) return std::nullopt;
    std::string value(cb, '\0');
    if (cb && !PrfQueryProfileData(HINI_USERPROFILE, kObjectSettingsApp, objectId.c_str(), value.data(), &cb))
        return std::nullopt;
    value.resize(std::min<size_t>(cb, value.find('\0')));
    return value;
}

}  // namespace

std::vector<SetupPair> SplitSetup(std::string_view setup) {
    std::vector<SetupPair> pairs;
    while (!setup.empty()) {
        const size_t semi = setup.find(';');
        const std::string_view item = setup.substr(0, semi);
        setup = semi == std::string_view::npos ? std::string_view() : setup.substr(semi + 1);
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            pairs.push_back({item, {}, false});
        else
            pairs.push_back({item.substr(0, eq), item.substr(eq + 1), true});
    }
    return pairs;
}

bool SameSetupKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> QueryObjectSetting(std::string_view objectId, std::string_view key) {
    const std::optional<std::string> kept = ReadKept(std::string(objectId));
    if (!kept) return std::nullopt;
    // The last of repeated keys counts, as when a setup string is applied.
    std::optional<std::string> value;
    for (const SetupPair& pair : SplitSetup(*kept))
        if (SameSetupKey(pair.key, key)) value = std::string(pair.value);
    return value;
}

bool StoreObjectSetting(std::string_view objectId, std::string_view key, const std::optional<std::string>& value,
                        std::string* error) {
    const std::string id(objectId);
    const std::string kept = ReadKept(id).value_or("");
    std::string updated;
    auto append = [&updated](std::string_view item) {
        if (!updated.empty()) updated += ';';
        updated += item;
    };
    for (const SetupPair& pair : SplitSetup(kept))
        if (!SameSetupKey(pair.key, key))
            append(pair.hasValue ? std::string(pair.key) + "=" + std::string(pair.value) : std::string(pair.key));
    if (value) append(std::string(key) + "=" + *value);
    if (updated == kept) return true;
    const bool ok = updated.empty() ? PrfWriteProfileData(HINI_USERPROFILE, kObjectSettingsApp, id.c_str(), nullptr, 0)
                                    : PrfWriteProfileData(HINI_USERPROFILE, kObjectSettingsApp, id.c_str(),
                                                          updated.c_str(), ULONG(updated.size() + 1));
    if (!ok) *error = std::string("the user profile cannot be written (") + kObjectSettingsApp + " / " + id + ")";
    return ok;
}

}  // namespace pm::wp
