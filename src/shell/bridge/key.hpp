// The per-process key that only the bridge script holds; calls without it are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo::shell {

// 256 random bits from the system's source as 64 lowercase hex digits; nothing if it gave none.
std::optional<std::string> make_bridge_key();

// Compares in time that does not depend on where the texts differ.
bool bridge_key_matches(std::string_view expected, std::string_view given);

}  // namespace vexo::shell
