#include "shell/bridge_protocol.hpp"

#include "shell/bridge_key.hpp"

namespace vexo::shell {

std::optional<std::string> refusal_reason(const PostedCall& call, std::string_view key) {
  if (!call.key || !bridge_key_matches(key, *call.key)) {
    return "call refused: it does not carry the bridge key";
  }
  if (call.unreadable) {
    return call.unreadable;
  }
  if (!call.command || !call.arguments) {
    return "call refused: the message names no command or carries no arguments";
  }
  return std::nullopt;
}

}  // namespace vexo::shell
