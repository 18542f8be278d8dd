// What travels over the bridge channel, independent of the web view: the call as the bridge
// script posts it, the key check, and the reply envelope the script unwraps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "json/outcome.hpp"

namespace vexo::shell {

// A posted call as read from the page's message; a member is empty when the message lacked it
// or carried the wrong type.
struct PostedCall {
  std::optional<std::string> key;
  std::optional<std::string> command;
  std::optional<CallArguments> arguments;
  // Done, or why a member that was there could not be taken (over its bound, a NUL, an unpaired
  // surrogate); the call is then refused with this text.
  Outcome<Done> readable = Done{};
};

// Done when the call may reach the dispatcher, else the Failure whose text refuses it.
Outcome<Done> admit_call(const PostedCall& call, std::string_view key);

}  // namespace vexo::shell
