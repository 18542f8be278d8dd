#include "shell/access/facility_arguments.hpp"

#include <nlohmann/json.hpp>

namespace vexo::shell {
namespace {

ArgumentError invalid(std::string_view operation, std::string_view key, const std::string& why) {
  return {"invalid args `" + std::string(key) + "` for command `" + std::string(operation) +
          "`: " + why};
}

}  // namespace

std::variant<std::string, ArgumentError> text_argument(const CallArguments& arguments,
                                                       std::string_view operation,
                                                       std::string_view key) {
  const std::string op(operation), name(key);
  const auto* text = std::get_if<std::string>(&arguments);
  if (text == nullptr) {
    return invalid(operation, key,
                   "command " + op + " expected a value for key " + name +
                       " but the IPC call used a bytes payload");
  }
  const auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    return invalid(operation, key, "the arguments are not valid JSON");
  }
  if (!parsed.is_object() || !parsed.contains(name)) {
    return invalid(operation, key, "command " + op + " missing required key " + name);
  }
  const auto& value = parsed.at(name);
  if (!value.is_string()) {
    return invalid(operation, key,
                   "expected a string for key " + name + ", found " + value.type_name());
  }
  return value.get<std::string>();
}

}  // namespace vexo::shell
