#include "shell/bridge/protocol.hpp"

#include "shell/bridge/key.hpp"

namespace vexo::shell {

Outcome<Done> admit_call(const PostedCall& call, std::string_view key) {
  if (!call.key || !bridge_key_matches(key, *call.key)) {
    return Failure{"call refused: it does not carry the bridge key"};
  }
  if (!succeeded(call.readable)) {
    return call.readable;
  }
  if (!call.command || !call.arguments) {
    return Failure{"call refused: the message names no command or carries no arguments"};
  }
  return Done{};
}

}  // namespace vexo::shell
