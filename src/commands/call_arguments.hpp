// Reading one named argument of a call, shared by the command table and the shell's facility
// operations so that a bad call fails with the same words whichever of them it reached.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/call.hpp"
#include "json/outcome.hpp"

namespace vexo {

// The value under `key`, or why the call has none:
//   "command C expected a value for key K but the IPC call used a bytes payload", or
//   "command C missing required key K" when the arguments lack the key, are no JSON object, or
//   are no JSON text at all (such arguments carry no keys).
Outcome<nlohmann::json> argument_value(const CallArguments& arguments, std::string_view command,
                                       std::string_view key);

// As argument_value, the value as compact JSON text.
Outcome<std::string> argument_text(const CallArguments& arguments, std::string_view command,
                                   std::string_view key);

// "invalid args `KEY` for command `COMMAND`: WHY", the text a call with a bad argument fails with.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view why);

}  // namespace vexo
