// What the bridge tests compare: the text that refuses a call, or nothing when it is admitted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/bridge/protocol.hpp"

namespace vexo::shell::testing {

inline std::optional<std::string> refusal_text(const PostedCall& call, std::string_view key) {
  Outcome<Done> admitted = admit_call(call, key);
  if (auto* failure = std::get_if<Failure>(&admitted)) {
    return std::move(failure->text);
  }
  return std::nullopt;
}

}  // namespace vexo::shell::testing
