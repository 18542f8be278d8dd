// What travels over the bridge channel, independent of the web view: the call as the bridge
// script posts it, the key check, and the reply envelope the script unwraps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/command_table.hpp"

namespace vexo::shell {

// A posted call as read from the page's message; a member is empty when the message lacked it
// or carried the wrong type.
struct PostedCall {
  std::optional<std::string> key;
  std::optional<std::string> command;
  std::optional<CallArguments> arguments;
};

// Why the call must not reach the command table, or nothing when it may.
std::optional<std::string> refusal_reason(const PostedCall& call, std::string_view key);

// The reply to the page: {"ok":VALUE} or {"err":VALUE}, VALUE being the outcome's JSON text. The
// bridge script resolves with the first and rejects with the second.
std::string reply_envelope(const CallOutcome& outcome);

// `text` as a JSON string (invalid UTF-8 replaced, never thrown).
std::string json_string(std::string_view text);

// A failed outcome whose value is the text as a JSON string.
CallOutcome failure_text(std::string_view text);

}  // namespace vexo::shell
