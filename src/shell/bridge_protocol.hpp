// What travels over the bridge channel, independent of the web view: the call as the bridge
// script posts it, the key check, and the reply envelope the script unwraps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/call.hpp"

namespace vexo::shell {

// A posted call as read from the page's message; a member is empty when the message lacked it
// or carried the wrong type.
struct PostedCall {
  std::optional<std::string> key;
  std::optional<std::string> command;
  std::optional<CallArguments> arguments;
  // Why a member that was there could not be taken (over its bound, a NUL, an unpaired
  // surrogate); the call is then refused with this text.
  std::optional<std::string> unreadable;
};

// Why the call must not reach the dispatcher, or nothing when it may.
std::optional<std::string> refusal_reason(const PostedCall& call, std::string_view key);

}  // namespace vexo::shell
