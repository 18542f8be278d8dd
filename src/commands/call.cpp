/*
 * Builds both kinds of call outcome and wraps either into the reply's JSON object.
 */
#include "commands/call.hpp"

#include <utility>

#include "json/json_writer.hpp"

namespace vexo {

CallOutcome failed_outcome(std::string_view text) {
  return CallOutcome{false, to_json_string_lossy(text)};
}

CallOutcome succeeded_outcome(std::string json) {
  return CallOutcome{true, std::move(json)};
}

std::string reply_envelope(const CallOutcome& outcome) {
  std::string envelope = outcome.ok ? R"({"ok":)" : R"({"err":)";
  // Empty text becomes null, since {"ok":} would not be valid JSON.
  envelope += outcome.json.empty() ? "null" : outcome.json;
  envelope += '}';
  return envelope;
}

}  // namespace vexo
