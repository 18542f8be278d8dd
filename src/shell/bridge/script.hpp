// The script injected at document start into the page's top frame: it offers
// window.__VEXO__.invoke(command, args) and is the only holder of the bridge key.
#pragma once

#include <string>
#include <string_view>

namespace vexo::shell {

// The name of the script message handler the bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "vexo";

// `key` must be hex digits; it is placed into the script as a string literal. `transport` is the
// backend's part, statements that define `const post = (message) => promise of the reply text`
// (the {"ok":…} or {"err":…} envelope) from what the web view offers before any page script runs,
// or `return` when it offers nothing; HANDLER in it stands for the handler name as a string.
std::string bridge_script(std::string_view key, std::string_view transport);

}  // namespace vexo::shell
