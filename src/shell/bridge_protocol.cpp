#include "shell/bridge_protocol.hpp"

#include "service/json_writer.hpp"
#include "shell/bridge_key.hpp"

namespace vexo::shell {

std::optional<std::string> refusal_reason(const PostedCall& call, std::string_view key) {
  if (!call.key || !bridge_key_matches(key, *call.key)) {
    return "call refused: it does not carry the bridge key";
  }
  if (!call.command || !call.arguments) {
    return "call refused: the message names no command or carries no arguments";
  }
  return std::nullopt;
}

std::string reply_envelope(const CallOutcome& outcome) {
  std::string envelope = outcome.ok ? R"({"ok":)" : R"({"err":)";
  envelope += outcome.json.empty() ? "null" : outcome.json;
  envelope += '}';
  return envelope;
}

std::string json_string(std::string_view text) {
  return to_json_string_lossy(text);
}

CallOutcome failure_text(std::string_view text) {
  return CallOutcome{.ok = false, .json = json_string(text)};
}

}  // namespace vexo::shell
