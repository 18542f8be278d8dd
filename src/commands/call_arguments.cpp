/*
 * Looks up one key in a call's arguments and gives its value, or a failure text that names the
 * command and the key.
 */
#include "commands/call_arguments.hpp"

#include <variant>

#include "json/json_reader.hpp"
#include "json/json_writer.hpp"

namespace vexo {

Outcome<nlohmann::json> argument_value(const CallArguments& arguments, std::string_view command,
                                       std::string_view key) {
  const std::string names = "command " + std::string(command) + " ";
  if (std::holds_alternative<RawBytes>(arguments)) {
    return Failure{names + "expected a value for key " + std::string(key) +
                   " but the IPC call used a bytes payload"};
  }
  // Built up front because unreadable JSON, a non-object and an absent key all end with it.
  Failure missing{names + "missing required key " + std::string(key)};
  Outcome<nlohmann::json> read = read_json(std::get<std::string>(arguments));
  auto* object = std::get_if<nlohmann::json>(&read);
  if (object == nullptr || !object->is_object()) {
    return missing;
  }
  const auto found = object->find(key);
  // An explicit null counts as present: {"payload":null} yields null, not a failure.
  if (found == object->end()) {
    return missing;
  }
  // `read` is local and parsed anew on each call, so its value can be moved out.
  return std::move(*found);
}

Outcome<std::string> argument_text(const CallArguments& arguments, std::string_view command,
                                   std::string_view key) {
  Outcome<nlohmann::json> value = argument_value(arguments, command, key);
  if (auto* failure = std::get_if<Failure>(&value)) {
    return std::move(*failure);
  }
  // Serialised again, so a string keeps its quotes: {"payload":"a"} gives the three characters
  // "a".
  return to_json_text(std::get<nlohmann::json>(value));
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view why) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += why;
  return text;
}

}  // namespace vexo
