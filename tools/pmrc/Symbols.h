// Built-in names of the resource language.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pmrc {

// The value of a PM name (WS_VISIBLE, BS_DEFAULT, WC_BUTTON ...), if known.
std::optional<int64_t> BuiltinSymbol(std::string_view name);

}  // namespace pmrc
